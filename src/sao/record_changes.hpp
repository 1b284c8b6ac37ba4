// What the read of one record wrote into its SaoRecord, packed into bytes, so that a record
// read elsewhere (on another thread, into a record of its own) can be laid onto the one record
// of the run later, exactly as if it had been read there: the elements the read wrote are
// overwritten, and what the record does not carry stays as the records before it left it.
#pragma once

#include <cstddef>
#include <span>

#include "sao/sao_record.hpp"

namespace saotables {

// The most bytes pack_changes can need for one record.
constexpr std::size_t kMostPackedChanges = 1280;

// Packs what read_sao_record(source, record, KeptValues::used_groups) wrote into `record` when it
// read a whole record: the index, the layout and the stored values of the used groups. Returns
// the bytes used at the start of `room`, or 0 when they do not fit.
std::size_t pack_changes(const SaoRecord& record, std::span<unsigned char> room);

// Lays changes packed by pack_changes onto the record; returns the bytes they took.
std::size_t lay_on_changes(const unsigned char* packed, SaoRecord& record);

}  // namespace saotables
