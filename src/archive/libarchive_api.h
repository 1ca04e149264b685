// libarchive's functions, loaded the first time an archive of its formats is
// opened: a kivo that never opens one starts without libarchive and the
// libraries it pulls in (libxml2, ICU, the codecs), half its resident memory.
#pragma once

#include <archive.h>
#include <archive_entry.h>

namespace kivo {

// The libarchive functions kivo calls, by their own names without "archive_".
#define KIVO_LIBARCHIVE_FUNCTIONS(X)                                                                            \
  X(read_new) X(read_free) X(read_support_filter_gzip) X(read_support_filter_bzip2) X(read_support_filter_xz)  \
  X(read_support_filter_lzma) X(read_support_filter_zstd) X(read_support_filter_compress)                      \
  X(read_support_format_tar) X(read_support_format_7zip) X(read_support_format_rar)                            \
  X(read_support_format_rar5) X(read_support_format_lha) X(read_support_format_iso9660)                        \
  X(read_support_format_cpio) X(read_support_format_xar) X(read_support_format_cab) X(clear_error)             \
  X(set_error) X(error_string) X(read_set_callback_data) X(read_set_read_callback) X(read_set_skip_callback)   \
  X(read_set_seek_callback) X(read_open1) X(read_next_header) X(read_data_skip) X(read_data) X(filter_count)    \
  X(filter_code) X(filter_bytes) X(format) X(format_name) X(version_string) X(entry_pathname)                  \
  X(entry_pathname_utf8) X(entry_hardlink) X(entry_filetype) X(entry_size_is_set) X(entry_size)                \
  X(entry_is_encrypted) X(entry_perm) X(entry_mtime_is_set) X(entry_mtime) X(entry_mtime_nsec)

struct LibarchiveApi {
#define KIVO_LIBARCHIVE_MEMBER(name) decltype(&::archive_##name) name = nullptr;
  KIVO_LIBARCHIVE_FUNCTIONS(KIVO_LIBARCHIVE_MEMBER)
#undef KIVO_LIBARCHIVE_MEMBER
};

// The functions, libarchive loaded on the first call (once for the process:
// the table never changes afterwards). nullptr when it cannot be loaded;
// then LoadLibarchive() (libarchive_reader.h) says why.
const LibarchiveApi* Libarchive();

}  // namespace kivo
