/*
 * Counts what each thread holds of libxml2's memory and refuses what would take a running parser
 * past its limit. The counters are thread-local, so parsers on different threads do not share a
 * limit. ParserLimited switches the limit on and carries the parser's own share from one run to
 * the next.
 */
#include "sao/xml_parser_memory.hpp"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/run_error.hpp"

namespace saotables {

namespace {

thread_local long held_by_thread = 0;      // all the thread holds of libxml2's allocations
thread_local long held_before_parser = 0;  // of that, what is not the running parser's
thread_local bool parser_limited = false;
thread_local bool allocation_refused = false;  // since the parser last started to run

long usable_size(void* block) {
  return block == nullptr ? 0 : static_cast<long>(malloc_usable_size(block));
}

bool beyond_limit(long more) {
  return parser_limited && held_by_thread - held_before_parser + more > kParserMemory;
}

void* counted_malloc(std::size_t size) {
  // Outside a ParserLimited nothing is refused, but the block is still counted.
  if (beyond_limit(static_cast<long>(size))) {
    allocation_refused = true;
    return nullptr;
  }
  void* block = std::malloc(size);
  // Counts the usable size, not the one asked for, because counted_free can only learn the former.
  held_by_thread += usable_size(block);
  return block;
}

void counted_free(void* block) {
  held_by_thread -= usable_size(block);
  std::free(block);
}

void* counted_realloc(void* block, std::size_t size) {
  // Read before the realloc, after which the old block may be gone.
  const long before = usable_size(block);
  if (beyond_limit(static_cast<long>(size) - before)) {
    allocation_refused = true;
    return nullptr;
  }
  void* moved = std::realloc(block, size);
  // The old block is still allocated here, so its count stays.
  if (moved == nullptr) return nullptr;
  held_by_thread += usable_size(moved) - before;
  return moved;
}

char* counted_strdup(const char* text) {
  const std::size_t size = std::strlen(text) + 1;
  char* copy = static_cast<char*>(counted_malloc(size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

// What libxml2 would print on standard error; its errors reach the reader as values instead.
void say_nothing(void* /*context*/, const char* /*format*/, ...) {}

}  // namespace

const XmlLibrary& set_up_library(std::string_view document) {
  const XmlLibrary* library = xml_library();
  if (library == nullptr) {
    RunError error = make_error(kErrorXmlNotRead, "READ", document, document);
    error.message += ": libxml2 (libxml2.so.2, of the package libxml2) is not installed";
    throw error;
  }
  static std::once_flag done;
  std::call_once(done, [library] {
    // Must come before libxml2 allocates anything: a block from another allocator would be freed
    // by counted_free.
    library->mem_setup(counted_free, counted_malloc, counted_realloc, counted_strdup);
    library->init_parser();
  });
  return *library;
}

ParserLimited::ParserLimited(const XmlLibrary& library, long& held)
    : library_(library), held_(held) {
  // With 300 bytes held by the thread and 100 of them this parser's, 200 are set aside and the
  // limit applies to the rest.
  held_before_parser = held_by_thread - held_;
  parser_limited = true;
  allocation_refused = false;
  library_.set_generic_error_func(nullptr, say_nothing);
}

ParserLimited::~ParserLimited() {
  library_.set_generic_error_func(nullptr, nullptr);  // libxml2's own again
  parser_limited = false;
  // A block allocated on another thread but freed on this one lowers the count here, so the
  // difference can be negative.
  held_ = std::max(0L, held_by_thread - held_before_parser);
}

bool ParserLimited::refused() { return allocation_refused; }

}  // namespace saotables
