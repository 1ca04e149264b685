#include "archive/libarchive_api.h"

#include <dlfcn.h>

#include <string>

#include "archive/libarchive_reader.h"

namespace kivo {
namespace {

// The shared object of Debian's libarchive13 (the same soname since libarchive 3.0).
constexpr const char* kLibrary = "libarchive.so.13";

struct Loaded {
  LibarchiveApi api;
  bool ok = false;
  std::string missing;
};

Loaded Load() {
  Loaded loaded;
  void* handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    loaded.missing = std::string(kLibrary) + " cannot be loaded (Debian package libarchive13)" +
                     (why != nullptr ? std::string(": ") + why : std::string());
    return loaded;
  }
  bool all = true;
#define KIVO_LIBARCHIVE_RESOLVE(name)                                                            \
  loaded.api.name = reinterpret_cast<decltype(loaded.api.name)>(::dlsym(handle, "archive_" #name)); \
  if (loaded.api.name == nullptr) all = false;
  KIVO_LIBARCHIVE_FUNCTIONS(KIVO_LIBARCHIVE_RESOLVE)
#undef KIVO_LIBARCHIVE_RESOLVE
  if (!all) {
    loaded.missing = std::string(kLibrary) + " lacks functions kivo needs: it is older than libarchive 3.6";
    return loaded;  // the handle stays open: nothing else may load it half
  }
  loaded.ok = true;
  return loaded;
}

const Loaded& Once() {
  static const Loaded loaded = Load();  // thread-safe, once
  return loaded;
}

}  // namespace

const LibarchiveApi* Libarchive() {
  const Loaded& loaded = Once();
  return loaded.ok ? &loaded.api : nullptr;
}

Result<void> LoadLibarchive() {
  const Loaded& loaded = Once();
  if (!loaded.ok) return Failure(loaded.missing);
  return {};
}

}  // namespace kivo
