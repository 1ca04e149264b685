/*
 * Turns archive entries into jobs for the extractor, each holding either a landing path or the
 * reason it is refused. KindOf and CharsetOf classify the entry, Fill copies what every job
 * carries, and JobFor or ViewJobFor then works out where the member lands. JobsFor runs JobFor
 * over a selection and adds the refusals that need a look at the whole archive or at the jobs
 * before.
 */
#include "archive/member_jobs.h"

#include <map>
#include <set>
#include <string>

#include "archive/member_path.h"
#include "archive/zip_reader.h"
#include "host/landing.h"

namespace kivo {
namespace {

constexpr uint32_t kTypeMask = 0170000, kLink = 0120000, kDirectory = 0040000, kFile = 0100000;
constexpr size_t kMaxNameBytes = 255;  // the longest name a host directory holds

bool ZipFromDos(const EntryView& entry) {
  return entry.format == ArchiveFormat::kZip && DosCodePageHost(entry.host_system);
}

void Fill(MemberJob& job, const EntryView& entry, Command command) {
  job.command = std::move(command);
  job.name = entry.name();
  job.dos_code_page = ZipFromDos(entry) && entry.unicode_path.empty();
  // Host 0 alone counts here, while dos_code_page also takes hosts 6, 11 and 14.
  job.from_msdos = entry.format == ArchiveFormat::kZip && entry.host_system == 0;
}

}  // namespace

EntryKind KindOf(const EntryView& entry) {
  const std::string_view name = entry.name();
  // The name is looked at before the mode, so an entry whose name ends in a slash is a directory
  // even when its mode says link.
  if (!name.empty() && (name.back() == '/' || name.back() == '\\')) return EntryKind::kDirectory;
  if (entry.format == ArchiveFormat::kArc) return EntryKind::kFile;
  // The Unix mode sits in the upper 16 bits: attributes A1FF0000 give A1FF, masked to A000, which
  // is octal 0120000, a link.
  const uint32_t type = (entry.external_attributes >> 16) & kTypeMask;
  if (type == kLink) return EntryKind::kLink;
  if (type == kDirectory) return EntryKind::kDirectory;
  // Type 0 means that no Unix file type was recorded; such an entry counts as a file.
  if (type == 0 || type == kFile) return EntryKind::kFile;
  return EntryKind::kOther;
}

NameCharset CharsetOf(const EntryView& entry) {
  if (entry.utf8_name) return NameCharset::kUtf8;
  if (entry.format == ArchiveFormat::kArc || ZipFromDos(entry)) return NameCharset::kCodePage437;
  return NameCharset::kHostBytes;
}

MemberJob JobFor(const EntryView& entry, Command command) {
  MemberJob job;
  Fill(job, entry, std::move(command));
  const EntryKind kind = KindOf(entry);
  if (kind == EntryKind::kLink) {
    job.refused = "it is a link";
    return job;
  }
  if (kind == EntryKind::kOther) {
    job.refused = "it is not a regular file";
    return job;
  }
  // For the libarchive formats this result serves only as a check, since the joined parts replace
  // it below.
  Result<std::string> landing = LandingNameOf(entry.name(), CharsetOf(entry));
  if (!landing) {
    job.refused = landing.failure().why();
    return job;
  }
  job.landing = *std::move(landing);
  if (entry.format == ArchiveFormat::kLibarchive) {
    // kivo writes these members itself, at the name's parts without the
    // empty and "." ones (tarballs made of "." hold "./src/main.c").
    const Result<MemberPath> parts = SplitMemberPath(entry.name());
    if (!parts || parts->parts.empty()) {
      job.refused = parts ? "it has no name" : parts.failure().why();
      job.landing.clear();
      return job;
    }
    job.landing = parts->Joined();
  }
  // Joined drops a closing slash, so "src/" has become "src" by now and gets its slash back here.
  if (kind == EntryKind::kDirectory && job.landing.back() != '/') job.landing += '/';
  if (const Result<LandingPath> parsed = ParseLandingPath(job.landing); !parsed) {
    job.refused = parsed.failure().why();
    // The landing is emptied with every refusal, so that a job never carries both a path and a
    // reason.
    job.landing.clear();
  }
  return job;
}

MemberJob ViewJobFor(const EntryView& entry, Command command) {
  MemberJob job;
  Fill(job, entry, std::move(command));
  switch (KindOf(entry)) {
    case EntryKind::kLink: job.refused = "it is a link"; return job;
    case EntryKind::kOther: job.refused = "it is not a regular file"; return job;
    case EntryKind::kDirectory: job.refused = "it is a directory"; return job;
    case EntryKind::kFile: break;
  }
  // Control characters do no harm inside the private directory: only
  // where the name leads is looked at.
  const auto plain = [](std::string name) {
    for (char& c : name) {
      // The cast matters where char is signed: bytes from 80 up would be negative there and be
      // taken for control characters.
      if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) c = '_';
    }
    return name;
  };
  if (entry.format == ArchiveFormat::kLibarchive) {
    // kivo writes the copy itself, under the member's own name alone.
    const Result<MemberPath> parts = SplitMemberPath(entry.name());
    if (!parts || parts->parts.empty()) {
      job.refused = parts ? "it has no name" : parts.failure().why();
      return job;
    }
    job.landing = plain(parts->parts.back()).substr(0, kMaxNameBytes);
    return job;
  }
  const std::string name = plain(std::string(entry.name()));
  Result<std::string> landing = LandingNameOf(name, CharsetOf(entry));
  if (!landing) {
    job.refused = landing.failure().why();
  } else if (const Result<LandingPath> parsed = ParseLandingPath(*landing); !parsed) {
    job.refused = parsed.failure().why();
  } else {
    job.landing = *std::move(landing);
  }
  return job;
}

std::vector<MemberJob> JobsFor(const std::vector<const ArchiveEntry*>& members, const EntryTable& all,
                               const std::function<Command(const ArchiveEntry&)>& command) {
  // The extractor selects a member by its name: a name stored twice is two
  // members it cannot tell apart.
  std::map<std::string, int> named;
  std::set<std::string> links;
  // The whole archive is counted first, not just the chosen members, because a namesake outside
  // the selection is just as ambiguous to the extractor.
  for (const EntryView entry : all) {
    const std::string name(entry.name());
    if (KindOf(entry) == EntryKind::kLink) links.insert(name);
    ++named[name];
  }
  std::set<std::string> taken;
  std::vector<MemberJob> jobs;
  jobs.reserve(members.size());
  for (const ArchiveEntry* entry : members) {
    MemberJob job = JobFor(*entry, command(*entry));
    // Links are tested before duplicates, since a file sharing a link's name also counts twice and
    // would otherwise get the more general reason.
    if (job.refused.empty() && links.count(job.name) > 0) {
      job.refused = "the archive holds a link of the same name";
    } else if (job.refused.empty() && named[job.name] > 1) {
      job.refused = "the archive holds another member of the same name";
    } else if (job.refused.empty() && !taken.insert(job.landing).second) {
      job.refused = "another member lands under the same name";
    }
    if (!job.refused.empty()) job.landing.clear();
    jobs.push_back(std::move(job));
  }
  return jobs;
}

}  // namespace kivo
