/*
 * Turns the parts of a SaoRecord that a read filled into a run of byte stretches, and copies such
 * a run into another SaoRecord. Packing walks the index, group 1, the layout and then the later
 * groups, and Packer appends each as a head and its bytes. Laying on needs no group tables: it
 * follows the heads until one has length 0. Both sides address the record by byte offset, so they
 * must share one SaoRecord definition.
 */
#include "sao/record_changes.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "sao/group_layouts.hpp"

namespace saotables {

namespace {

static_assert(std::is_trivially_copyable_v<SaoRecord>, "records are laid on in bytes");
static_assert(sizeof(SaoRecord) < UINT32_MAX);

// A packed stretch: its offset in the record and its length, then its bytes. A length of 0
// ends the changes.
struct StretchHead {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

class Packer {
 public:
  Packer(const SaoRecord& record, std::span<unsigned char> room) : record_(record), room_(room) {}

  void add(const void* from, std::size_t length) {
    // A head of length 0 would be taken for the end and cut off every stretch after it.
    if (length == 0) return;
    const auto* base = reinterpret_cast<const unsigned char*>(&record_);
    const auto* at = static_cast<const unsigned char*>(from);
    // The offset is a pointer difference, so `from` must point into record_ itself, not into a
    // copy.
    const StretchHead head{static_cast<std::uint32_t>(at - base),
                           static_cast<std::uint32_t>(length)};
    if (!fits(sizeof head + length)) return;
    std::memcpy(room_.data() + used_, &head, sizeof head);
    std::memcpy(room_.data() + used_ + sizeof head, at, length);
    used_ += sizeof head + length;
  }

  // The stored elements of a group read with `count` values.
  void add_group(const GroupLayout& layout, int count) {
    // Groups that are not `used` were validated but not stored by a used_groups read, so they have
    // no changes to carry.
    if (layout.target == nullptr || !layout.used) return;
    const GroupTarget target = layout.target(const_cast<SaoRecord&>(record_));
    const auto values =
        static_cast<std::size_t>(layout.rule == ValueRule::one_text_line ? 1 : count);
    // The count comes from the record and may exceed the array, so it is capped: 50 announced
    // reals with room for 45 pack 45 * 4 = 180 bytes. It must be above 0, since a negative one
    // would become huge as size_t.
    if (!target.integers.empty()) {
      add(target.integers.data(),
          std::min(values, target.integers.size()) * sizeof(std::int16_t));
    } else if (!target.reals.empty()) {
      add(target.reals.data(), std::min(values, target.reals.size()) * sizeof(float));
    } else if (!target.text.empty()) {
      const auto length = static_cast<std::size_t>(target.item_length);
      add(target.text.data(), std::min(values, target.text.size() / length) * length);
    }
  }

  std::size_t finish() {
    const StretchHead end{};
    if (!fits(sizeof end)) return 0;
    std::memcpy(room_.data() + used_, &end, sizeof end);
    return full_ ? 0 : used_ + sizeof end;
  }

 private:
  bool fits(std::size_t bytes) {
    // used_ grows only after a successful check, so the subtraction cannot wrap. full_ stays set,
    // so one stretch that did not fit makes finish return 0.
    if (room_.size() - used_ < bytes) full_ = true;
    return !full_;
  }

  const SaoRecord& record_;
  std::span<unsigned char> room_;
  std::size_t used_ = 0;
  bool full_ = false;
};

}  // namespace

std::size_t pack_changes(const SaoRecord& record, std::span<unsigned char> room) {
  Packer packer(record, room);
  packer.add(&record.index[1], kIndexEntries * sizeof(std::int16_t));
  // Group 1 is read before the layout is decided, with the layout both kinds share.
  if (record.index[1] > 0) {
    packer.add_group(layout_table(SaoLayout::old_layout).groups[1], record.index[1]);
  }
  packer.add(&record.layout, sizeof record.layout);
  const LayoutTable& table = layout_table(record.layout);
  for (int group = 2; group <= table.last_group; ++group) {
    const int count = record.index[static_cast<std::size_t>(group)];
    const GroupLayout& layout = table.groups[static_cast<std::size_t>(group)];
    // Skips the same groups as read_sao_record.
    if (count <= 0 || layout.rule == ValueRule::no_layout) continue;
    packer.add_group(layout, count);
  }
  return packer.finish();
}

// `packed` must hold the result of a pack_changes that returned more than 0, because only the end
// head stops the loop. The returned size includes that head, so it leads to whatever follows.
std::size_t lay_on_changes(const unsigned char* packed, SaoRecord& record) {
  auto* base = reinterpret_cast<unsigned char*>(&record);
  std::size_t used = 0;
  for (;;) {
    StretchHead head;
    // Copied out because heads may be unaligned: the layout stretch, for one, is a single byte
    // long.
    std::memcpy(&head, packed + used, sizeof head);
    used += sizeof head;
    if (head.length == 0) return used;
    std::memcpy(base + head.offset, packed + used, head.length);
    used += head.length;
  }
}

}  // namespace saotables
