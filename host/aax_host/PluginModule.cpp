/*
 * Loads a plug-in library for the host. CheckSharedObject reads the ELF header, both header tables
 * and the segment extents from the file. It refuses a truncated file, or one that is not a 64-bit
 * little-endian shared object, before dlopen maps it. The seven entry points are then looked up,
 * and the handle is closed on any failure and in the destructor.
 */
#include "PluginModule.h"

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <vector>

#include "HostError.h"
#include "InputFile.h"

namespace korvo_host {

namespace {

// ThreadSanitizer's runtime runs the functions a library registers with atexit at process exit
// rather than when the library is unloaded; under it the module stays loaded (a later dlclose
// keeps it mapped), so that they still find their code.
#if defined(__SANITIZE_THREAD__)
constexpr int kUnloadMode = RTLD_NODELETE;
#else
// Without ThreadSanitizer no extra flag is added, so the last dlclose may unmap the module.
constexpr int kUnloadMode = 0;
#endif

template <class Proc>
void Resolve(void* handle, const std::string& path, const char* name, Proc& proc) {
  // A missing symbol yields null from dlsym and becomes a HostError that names it.
  proc = reinterpret_cast<Proc>(dlsym(handle, name));
  if (!proc) throw HostError("plug-in library '" + path + "' has no entry point " + name);
}

// Whether a table of `count` entries of `entrySize` bytes from `offset` ends within `fileSize`
// bytes (counts and sizes are at most 16 bits wide, so the product cannot overflow).
bool TableFits(uint64_t offset, uint64_t count, uint64_t entrySize, uint64_t fileSize) {
  // offset is compared first so that fileSize - offset cannot wrap; for example, 7 entries of 56
  // bytes from offset 64 fit a file of at least 456 bytes.
  return offset <= fileSize && count * entrySize <= fileSize - offset;
}

}  // namespace

std::string PathForLoader(const std::string& path) {
  // "libfx.so" becomes "./libfx.so", while "lib/fx.so" and "/opt/fx.so" pass unchanged.
  return path.find('/') == std::string::npos ? "./" + path : path;
}

void CheckSharedObject(const std::string& path) {
  const std::string library = "plug-in library '" + path + "'";
  const InputFile file(path);
  // Only a file that cannot be opened is reported as a failure to load; any other fault the reader
  // reports follows the library's name.
  if (file.GetFault() == InputFile::Fault::kCannotOpen)
    throw HostError("cannot load " + library + ": " + file.FaultText());
  if (file.GetFault() != InputFile::Fault::kNone) throw HostError(library + " " + file.FaultText());
  const uint64_t fileSize = file.Size();

  Elf64_Ehdr header{};
  // A file shorter than the header fails this read and is reported as not an ELF file.
  if (file.ReadAt(&header, sizeof header, 0) != static_cast<int64_t>(sizeof header) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
    throw HostError(library + " is not an ELF file");
  if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB)
    throw HostError(library + " is not a 64-bit little-endian ELF file");
  if (header.e_type != ET_DYN) throw HostError(library + " is not a shared object");

  const std::string truncated =
      library + " is not a whole shared object (" + std::to_string(fileSize) + " bytes): its ";
  if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0 ||
      !TableFits(header.e_phoff, header.e_phnum, sizeof(Elf64_Phdr), fileSize))
    throw HostError(truncated + "program headers lie beyond the file");
  // The section header table is checked only when there is one, whereas a missing program header
  // table is refused above.
  if (header.e_shnum > 0 &&
      (header.e_shentsize != sizeof(Elf64_Shdr) ||
       !TableFits(header.e_shoff, header.e_shnum, sizeof(Elf64_Shdr), fileSize)))
    throw HostError(truncated + "section headers lie beyond the file");
  std::vector<Elf64_Phdr> segments(header.e_phnum);
  const size_t segmentBytes = segments.size() * sizeof(Elf64_Phdr);
  if (file.ReadAt(segments.data(), segmentBytes, header.e_phoff) !=
      static_cast<int64_t>(segmentBytes))
    throw HostError("cannot read the program headers of " + library);
  for (size_t i = 0; i < segments.size(); ++i) {
    const Elf64_Phdr& segment = segments[i];
    // p_offset is checked first so that the subtraction cannot wrap.
    if (segment.p_offset > fileSize || segment.p_filesz > fileSize - segment.p_offset)
      throw HostError(truncated + "segment " + std::to_string(i) + " lies beyond the file");
  }
}

PluginModule::PluginModule(const std::string& path) : mPath(path) {
  CheckSharedObject(path);
  // RTLD_NOW makes unresolved references fail here rather than at a first call, and RTLD_LOCAL
  // keeps the library's symbols out of the global lookup.
  mHandle = dlopen(PathForLoader(path).c_str(), RTLD_NOW | RTLD_LOCAL | kUnloadMode);
  if (!mHandle) {
    const char* error = dlerror();
    throw HostError("cannot load plug-in library '" + path + "': " + (error ? error : "unknown"));
  }
  try {
    Resolve(mHandle, path, "ACFStartup", mEntry.startup);
    Resolve(mHandle, path, "ACFShutdown", mEntry.shutdown);
    Resolve(mHandle, path, "ACFRegisterPlugin", mEntry.registerPlugin);
    Resolve(mHandle, path, "ACFRegisterComponent", mEntry.registerComponent);
    Resolve(mHandle, path, "ACFGetClassFactory", mEntry.getClassFactory);
    Resolve(mHandle, path, "ACFCanUnloadNow", mEntry.canUnloadNow);
    Resolve(mHandle, path, "ACFGetSDKVersion", mEntry.getSDKVersion);
  } catch (...) {
    // The destructor does not run when the constructor throws, so the handle is closed here before
    // the error is passed on.
    dlclose(mHandle);
    throw;
  }
}

PluginModule::~PluginModule() {
  dlclose(mHandle);
}

}  // namespace korvo_host
