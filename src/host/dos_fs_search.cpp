// Directory searches: DOS wildcards over a directory's alias table, with
// the entries' stats read ahead in batches.
#include <algorithm>
#include <thread>

#include "host/dos_fs_impl.h"
#include "pure/dos_name.h"
#include "pure/dos_path.h"

namespace kivo {

using dosfs::DirTable;
using dosfs::Fd;
using dosfs::OpenDir;
using dosfs::IdentityTime;
using dosfs::StatEntry;

// What a search needs of an entry's stat.
struct EntryStat {
  bool ok = false;
  mode_t mode = 0;  // of the entry, or of a link's target
  uid_t uid = 0;
  gid_t gid = 0;
  uint64_t size = 0;
  uint64_t inode = 0;  // the entry's own (a link's, not its target's)
  int64_t time = 0;    // the entry's own identity time
};

struct DosSearch::State {
  Fd dir;
  std::string host;  // the directory's host path, for following links
  int drive = -1;
  std::shared_ptr<const DirTable> table;
  dosname::DosPattern pattern;
  bool match_all = false;  // "*.*": every DOS name matches, none need be formed to test it
  uint8_t attributes = 0;
  std::vector<const char*> dots{};  // "." and ".." still to hand out, in order
  size_t next = 0;                // next entry of table
  const DosFileSystem::Impl* impl = nullptr;
  // The batch being handed out, entries stats_begin to stats_end: their
  // stats, and whether each passes the name, hidden and type tests.
  std::vector<EntryStat> stats{};
  std::vector<bool> wanted{};
  size_t stats_begin = 0, stats_end = 0;
  size_t batch = 512;
  struct stat dir_st{};  // the directory's, whose table the cache may hold

  // Once the table has been read through, a large one leaves the cache
  // (AliasCache::kMaxKeptAfterListing); the next lookup in the directory
  // reads it again.
  void LetHugeTableGo(dosfs::AliasCache& cache) const {
    if (table->size() > dosfs::AliasCache::kMaxKeptAfterListing) cache.Forget(dir_st);
  }

  bool Wanted(size_t i) const {
    if ((table->Host(i).front() == '.' && (attributes & dosattr::kHidden) == 0) ||
        (table->Type(i) == DT_DIR && (attributes & dosattr::kDirectory) == 0)) {
      return false;
    }
    return match_all || pattern.Matches(table->Dos(i).view());
  }

  // An entry's stat; a link stands for its target when that lies inside the
  // drive and is left out otherwise (a link out of the drive, dangling or looping).
  EntryStat Stat(size_t i) const {
    struct statx st{};
    if (!StatEntry(dir.get(), table->HostCString(i), st)) return {};
    EntryStat out{true, st.stx_mode, st.stx_uid, st.stx_gid, st.stx_size, st.stx_ino, IdentityTime(st)};
    if (S_ISLNK(st.stx_mode)) {
      const auto target = impl->LinkTarget(drive, host + "/" + table->HostCString(i));
      struct stat t{};
      if (!target || ::stat(target->c_str(), &t) != 0) return {};
      out.mode = t.st_mode;
      out.uid = t.st_uid;
      out.gid = t.st_gid;
      out.size = static_cast<uint64_t>(t.st_size);
    }
    return out;
  }

  // A batch whose stats helper threads work out while the batch before it
  // is handed out. Joined before it is used, and when the search goes.
  struct Ahead {
    size_t begin = 0, end = 0;
    std::vector<EntryStat> stats;
    std::vector<bool> wanted;
    std::vector<std::thread> helpers;
    Ahead() = default;
    Ahead(Ahead&&) = default;
    Ahead& operator=(Ahead&&) = delete;
    ~Ahead() { Join(); }
    void Join() {
      for (std::thread& helper : helpers) helper.join();
      helpers.clear();
    }
  };
  Ahead ahead{};

  static constexpr size_t kThreadedBatch = 4096;

  // The entries of the next batch to stat, after those up to `from`.
  // Batches grow, 512, 512, 2048, 8192 ... 32768, so that a caller that
  // stops early (the first thousand of a huge directory) pays for little
  // more than it used: the file list's first 1,024 entries cost 1,024 stats.
  std::pair<size_t, size_t> NextBatch(size_t from) {
    const size_t end = std::min(table->size(), from + batch);
    if (from > 0) batch = std::min<size_t>(batch * 4, 32768);
    return {from, end};
  }

  // Stats the wanted entries of begin to end into out. A stat costs far
  // more than reading the entry's name, so a large batch is spread over a
  // few threads; with `wait` the calling thread takes a share and every
  // thread is joined before returning.
  void StatInto(size_t begin, size_t end, std::vector<EntryStat>& out, std::vector<bool>& wants,
                std::vector<std::thread>& helpers, bool wait) {
    out.assign(end - begin, EntryStat{});
    wants.assign(end - begin, false);
    for (size_t i = begin; i < end; ++i) wants[i - begin] = Wanted(i);
    const auto work = [this, begin, &out, &wants](size_t from, size_t to) {
      for (size_t i = from; i < to; ++i) {
        if (wants[i - begin]) out[i - begin] = Stat(i);
      }
    };
    const size_t threads = end - begin >= kThreadedBatch ? std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8) : 1;
    const size_t share = (end - begin + threads - 1) / threads;
    for (size_t t = wait ? 1 : 0; t < threads; ++t) {
      const size_t from = begin + t * share;
      if (from < end) helpers.emplace_back(work, from, std::min(end, from + share));
    }
    if (!wait) return;
    work(begin, std::min(end, begin + share));
    for (std::thread& helper : helpers) helper.join();
    helpers.clear();
  }

  // Makes the next batch the one handed out: the one statted ahead when
  // there is one, else statted now. A large batch has the one after it
  // statted ahead meanwhile, so the stats and the handing out overlap.
  void StatAhead() {
    if (!ahead.helpers.empty() && ahead.begin == stats_end) {
      ahead.Join();
      stats = std::move(ahead.stats);
      wanted = std::move(ahead.wanted);
      stats_begin = ahead.begin;
      stats_end = ahead.end;
    } else {
      const auto [begin, end] = NextBatch(stats_end);
      std::vector<std::thread> helpers;
      StatInto(begin, end, stats, wanted, helpers, true);
      stats_begin = begin;
      stats_end = end;
    }
    if (stats_end >= table->size()) return;
    const auto [begin, end] = NextBatch(stats_end);
    if (end - begin < kThreadedBatch) {
      batch = std::max<size_t>(batch / 4, 512);  // not taken: the same batch next time
      return;
    }
    ahead.begin = begin;
    ahead.end = end;
    StatInto(begin, end, ahead.stats, ahead.wanted, ahead.helpers, false);
  }
};

DosSearch::DosSearch(const DosFileSystem& fs) : fs_(&fs) {}
DosSearch::~DosSearch() = default;
DosSearch::DosSearch(DosSearch&&) noexcept = default;
DosSearch& DosSearch::operator=(DosSearch&&) noexcept = default;

int DosSearch::First(std::string_view pattern_path, uint8_t attributes) {
  state_.reset();
  found_ = {};
  if (pattern_path.empty()) return -1;
  const auto target = DosFileSystem::Impl::Aim(*fs_, pattern_path);
  if (!target) return doserr::kPathNotFound;
  // The last name is the pattern; a path ending in a separator has none.
  const dospath::DosPath path = dospath::Parse(pattern_path);
  const bool has_pattern = !path.parts.empty() && pattern_path.back() != '\\' && pattern_path.back() != '/';
  std::string pattern = has_pattern ? path.parts.back() : std::string();
  dospath::DosPath dir_path = path;
  if (has_pattern) dir_path.parts.pop_back();
  const auto& cwd = fs_->cwd_[static_cast<size_t>(target->drive)];
  const std::vector<std::string> dir_parts = dospath::Apply(cwd, dir_path);

  const auto dir = DosFileSystem::Impl::Walk(*fs_, target->drive, dir_parts, true);
  if (!dir || !S_ISDIR(dir->st.st_mode)) return doserr::kPathNotFound;
  if (!has_pattern) return doserr::kFileNotFound;
  Fd fd = OpenDir(dir->host);
  struct stat st{};
  if (!fd.ok() || ::fstat(fd.get(), &st) != 0) return doserr::kPathNotFound;
  auto table = fs_->impl_->cache.Table(fd.get(), st, true);
  if (!table) return doserr::kPathNotFound;

  state_ = std::make_unique<State>(State{.dir = std::move(fd),
                                         .host = dir->host.native(),
                                         .drive = target->drive,
                                         .table = std::move(table),
                                         .pattern = dosname::DosPattern(pattern),
                                         .match_all = pattern == "*.*",
                                         .attributes = attributes,
                                         .impl = fs_->impl_.get(),
                                         .dir_st = st});
  if (!dir_parts.empty() && (attributes & dosattr::kDirectory) != 0) {
    // Below a root "." and ".." come first, when the pattern takes them.
    for (const char* dots : {"..", "."}) {
      if (state_->pattern.Matches(dots)) state_->dots.push_back(dots);
    }
  }
  return Next() == doserr::kOk ? doserr::kOk : doserr::kFileNotFound;
}

int DosSearch::Next() {
  if (!state_) return doserr::kNoMoreFiles;
  State& s = *state_;
  if (!s.dots.empty()) {
    found_ = DosEntry{s.dots.back(), 0, dosattr::kDirectory, {}, 0};
    s.dots.pop_back();
    return doserr::kOk;
  }
  const bool want_dirs = (s.attributes & dosattr::kDirectory) != 0;
  while (s.next < s.table->size()) {
    if (s.next >= s.stats_end) s.StatAhead();
    const size_t i = s.next++;
    const EntryStat& st = s.stats[i - s.stats_begin];
    if (!s.wanted[i - s.stats_begin] || !st.ok) continue;  // not asked for, vanished, or a broken link
    uint8_t attr = 0;
    uint32_t size = 0;
    if (S_ISDIR(st.mode)) {
      if (!want_dirs) continue;
      attr |= dosattr::kDirectory;
    } else if (S_ISREG(st.mode)) {
      size = static_cast<uint32_t>(std::min<uint64_t>(st.size, 0xFFFFFFFFu));
    } else {
      continue;
    }
    const DirTable& t = *s.table;
    if (t.Host(i).front() == '.') attr |= dosattr::kHidden;
    if (s.impl->user.ReadOnly(st.mode, st.uid, st.gid)) attr |= dosattr::kReadOnly;
    // Assigned in place, so the strings keep their storage from one entry to the next.
    found_.name.assign(t.Dos(i).view());
    found_.size = size;
    found_.attr = attr;
    found_.host.name.assign(t.Host(i));
    found_.host.inode = st.inode;
    found_.host.time = st.time;
    found_.alias = t.AliasNumber(i);
    return doserr::kOk;
  }
  s.LetHugeTableGo(fs_->impl_->cache);
  state_.reset();  // done: let the directory go
  return doserr::kNoMoreFiles;
}

size_t DosSearch::CountRest() {
  if (!state_) return 0;
  State& s = *state_;
  s.ahead.Join();  // its stats are not needed: the listing tells the rest
  size_t count = s.dots.size();
  const bool want_dirs = (s.attributes & dosattr::kDirectory) != 0;
  // The entries of the batch already looked at are counted by what was seen.
  for (; s.next < s.stats_end && s.next < s.table->size(); ++s.next) {
    const size_t i = s.next - s.stats_begin;
    if (!s.wanted[i] || !s.stats[i].ok) continue;
    if (S_ISREG(s.stats[i].mode) || (want_dirs && S_ISDIR(s.stats[i].mode))) ++count;
  }
  for (; s.next < s.table->size(); ++s.next) {
    const size_t i = s.next;
    if (!s.Wanted(i)) continue;
    const unsigned char type = s.table->Type(i);
    if (type == DT_REG || (type == DT_DIR && want_dirs)) {
      ++count;
    } else if (type != DT_DIR) {
      const EntryStat st = s.Stat(i);
      if (st.ok && (S_ISREG(st.mode) || (want_dirs && S_ISDIR(st.mode)))) ++count;
    }
  }
  s.LetHugeTableGo(fs_->impl_->cache);
  state_.reset();
  return count;
}

}  // namespace kivo
