// A month store packed into some hundred bytes while it waits (a Python archive's months), and
// unpacked again byte for byte.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/month_store.hpp"

namespace saotables {

// The store's bytes packed: most of a store is long runs of one word (the blanks of the
// soundings never filed), which are kept as counts, and what remains is deflated. Neither way
// takes a buffer of the store's size.
std::string pack_store(const MonthStore& store);

// The store whose packing `packed` is, identical to the packed one in every byte (a damaged or
// cut packing is std::invalid_argument).
std::unique_ptr<MonthStore> unpack_store(std::string_view packed);

}  // namespace saotables
