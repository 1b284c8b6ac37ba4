/*
 * Finds libxml2 at run time and gathers the functions the reader calls into one table. A caller
 * gets the whole table or nullptr: one symbol that is not found closes the library again.
 */
#include "sao/xml_library.hpp"

#include <dlfcn.h>

namespace saotables {

namespace {

template <typename Function>
bool look_up(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

XmlLibrary* load_library() {
  // RTLD_LOCAL keeps libxml2's symbols from resolving references of libraries loaded later.
  void* library = ::dlopen("libxml2.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  static XmlLibrary functions;
  XmlLibrary& f = functions;
  if (look_up(library, "xmlMemSetup", f.mem_setup) &&
      look_up(library, "xmlInitParser", f.init_parser) &&
      look_up(library, "xmlSetGenericErrorFunc", f.set_generic_error_func) &&
      look_up(library, "xmlCreatePushParserCtxt", f.create_push_parser) &&
      look_up(library, "xmlCtxtUseOptions", f.use_options) &&
      look_up(library, "xmlParseChunk", f.parse_chunk) &&
      look_up(library, "xmlStopParser", f.stop_parser) &&
      look_up(library, "xmlFreeParserCtxt", f.free_parser) &&
      look_up(library, "xmlFreeDoc", f.free_doc) &&
      look_up(library, "xmlDictLookup", f.dict_lookup)) {
    return &functions;  // stays loaded for the rest of the run
  }
  ::dlclose(library);
  return nullptr;
}

}  // namespace

const XmlLibrary* xml_library() {
  // The outcome is kept, a failure too: a process that found no libxml2 does not look again.
  static XmlLibrary* const library = load_library();
  return library;
}

}  // namespace saotables
