// libxml2, the SAO-XML reader's parser, loaded when the first SAO-XML document is read rather
// than with the program: a run of SAO text then takes none of its memory (it and the libraries
// it needs add over a megabyte to every process that loads them).
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>

namespace saotables {

// The functions of libxml2 the reader calls.
struct XmlLibrary {
  decltype(&xmlMemSetup) mem_setup = nullptr;
  decltype(&xmlInitParser) init_parser = nullptr;
  decltype(&xmlSetGenericErrorFunc) set_generic_error_func = nullptr;
  decltype(&xmlCreatePushParserCtxt) create_push_parser = nullptr;
  decltype(&xmlCtxtUseOptions) use_options = nullptr;
  decltype(&xmlParseChunk) parse_chunk = nullptr;
  decltype(&xmlStopParser) stop_parser = nullptr;
  decltype(&xmlFreeParserCtxt) free_parser = nullptr;
  decltype(&xmlFreeDoc) free_doc = nullptr;
  decltype(&xmlDictLookup) dict_lookup = nullptr;
};

// libxml2, loaded on the first call (by any thread, once); nullptr where the system has none
// (the Debian package libxml2 gives it).
const XmlLibrary* xml_library();

}  // namespace saotables
