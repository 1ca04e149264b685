/*
 * Takes in the members that the inline push_back passes on, numbers the kinds that members share,
 * and changes the table's order. PushOther appends names and wide sizes first and the record that
 * points at them last. Reordering rewrites only the list of record numbers, so offsets into the
 * names stay valid.
 */
#include "archive/archive_entry.h"

#include <cstring>
#include <functional>
#include <utility>

namespace kivo {
namespace {

// Bytes in the machine's own order, at any alignment; NamesOf copies them back the same way.
void PutSize(std::string& out, uint32_t size) {
  char bytes[4];
  std::memcpy(bytes, &size, sizeof bytes);
  out.append(bytes, sizeof bytes);
}

}  // namespace

EntryTable::EntryTable(std::initializer_list<EntryView> entries) {
  reserve(entries.size());
  for (const EntryView& entry : entries) push_back(entry);
}

void EntryTable::reserve(size_t members, size_t name_bytes) {
  records_.reserve(members);
  names_.reserve(name_bytes);
}

void EntryTable::PushOther(const EntryView& entry) {
  // A member of this very table: its names move when the buffer grows.
  const auto inside = [this](std::string_view text) {
    // std::less orders pointers into unrelated buffers too, which a plain < does not promise.
    const std::less<const char*> before;
    return !text.empty() && !before(text.data(), names_.data()) && before(text.data(), names_.data() + names_.size());
  };
  if (inside(entry.stored_name) || inside(entry.unicode_path) || inside(entry.method_name)) {
    // The copy owns its text outside names_, so the second call gets past this test.
    const ArchiveEntry copy(entry);
    PushOther(copy);
    return;
  }
  // Must run before the record is added: an empty records_ means there is no earlier field to
  // compare with.
  WatchField(entry.name(), entry.format, entry.utf8_name);
  Record record;
  record.names = static_cast<uint32_t>(names_.size());
  Kind kind = KindOf(entry);
  if (entry.unpacked < kWide && entry.packed < kWide) {
    record.unpacked = static_cast<uint32_t>(entry.unpacked);
    record.packed = static_cast<uint32_t>(entry.packed);
  } else {
    kind.bits |= kWideSizes;
    // An index of pairs: with one pair held, the next gets 1 and its sizes lie at 2 and 3.
    record.unpacked = static_cast<uint32_t>(wide_sizes_.size() / 2);
    wide_sizes_.push_back(entry.unpacked);
    wide_sizes_.push_back(entry.packed);
  }
  if (!entry.unicode_path.empty() || !entry.method_name.empty()) {
    kind.bits |= kSizesAhead;
    PutSize(names_, static_cast<uint32_t>(entry.unicode_path.size()));
    PutSize(names_, static_cast<uint32_t>(entry.method_name.size()));
  }
  names_ += entry.stored_name;
  names_ += entry.unicode_path;
  names_ += entry.method_name;
  record.kind = last_kind_ = KindNumber(kind);
  records_.push_back(record);
  if (!order_.empty()) order_.push_back(static_cast<uint32_t>(records_.size() - 1));
}

uint32_t EntryTable::KindNumber(const Kind& kind) {
  // Members of one archive come in a few kinds: a small cache by hash finds
  // the kind again; one it has lost is added again (kinds may repeat).
  if (recent_kinds_.empty()) recent_kinds_.assign(kKindCache, 0);
  const uint32_t hash = (kind.external_attributes >> 16) * 31u + kind.external_attributes + kind.method * 7u +
                        kind.flags * 13u + kind.host_system * 17u + kind.bits * 19u;
  uint32_t& recent = recent_kinds_[hash % kKindCache];
  // The bounds test covers a fresh cache, whose zeros name no kind while kinds_ is empty.
  if (recent < kinds_.size() && kinds_[recent] == kind) return recent;
  recent = static_cast<uint32_t>(kinds_.size());
  kinds_.push_back(kind);
  return recent;
}

void EntryTable::Reorder(std::vector<uint32_t> from) {
  if (!order_.empty()) {
    // Positions become record numbers: order_ {2,0,1} with from {1,2,0} gives {0,1,2}.
    for (uint32_t& i : from) i = order_[i];
  }
  order_ = std::move(from);
}

}  // namespace kivo
