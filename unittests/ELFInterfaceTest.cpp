//===- ELFInterfaceTest.cpp - The shared object's dynamic interface -------===//
///
/// \file
/// Reads the built libNORVEXBMCRuntime.so and checks what the dynamic loader
/// and the clients see: soname, needed libraries, run path, flags and the
/// exported symbols. Then loads it from an installed-like layout in a fresh
/// process that links nothing of LLVM.
///
//===----------------------------------------------------------------------===//

#include "gtest/gtest.h"
#include <algorithm>
#include <cstring>
#include <cxxabi.h>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

/// The parts of an ELF64 shared object's dynamic section and symbol table
/// that the loader and the linker use.
struct DynamicInterface {
  std::string SoName;
  std::vector<std::string> Needed;
  std::string RunPath;
  bool HasRPath = false;
  uint64_t Flags1 = 0;
  /// Defined global symbols, demangled.
  std::multiset<std::string> Strong;
  /// Defined weak symbols, demangled.
  std::multiset<std::string> Weak;
};

std::string demangle(const char *Name) {
  int Status = 0;
  std::unique_ptr<char, void (*)(void *)> D(
      abi::__cxa_demangle(Name, nullptr, nullptr, &Status), std::free);
  return Status == 0 ? std::string(D.get()) : std::string(Name);
}

/// Reads \p Path, or returns false with a failure recorded.
bool readInterface(const std::string &Path, DynamicInterface &I) {
  std::ifstream In(Path, std::ios::binary);
  std::vector<char> Bytes((std::istreambuf_iterator<char>(In)),
                          std::istreambuf_iterator<char>());
  if (Bytes.size() < sizeof(Elf64_Ehdr)) {
    ADD_FAILURE() << "cannot read " << Path;
    return false;
  }
  const char *Base = Bytes.data();
  auto *Header = reinterpret_cast<const Elf64_Ehdr *>(Base);
  if (std::memcmp(Header->e_ident, ELFMAG, SELFMAG) != 0 ||
      Header->e_ident[EI_CLASS] != ELFCLASS64 ||
      Header->e_machine != EM_X86_64) {
    ADD_FAILURE() << Path << " is not an x86-64 ELF64 object";
    return false;
  }
  auto *Sections = reinterpret_cast<const Elf64_Shdr *>(Base + Header->e_shoff);
  for (unsigned S = 0; S != Header->e_shnum; ++S) {
    const Elf64_Shdr &Sec = Sections[S];
    const char *Strings = Base + Sections[Sec.sh_link].sh_offset;
    if (Sec.sh_type == SHT_DYNAMIC) {
      auto *D = reinterpret_cast<const Elf64_Dyn *>(Base + Sec.sh_offset);
      for (; D->d_tag != DT_NULL; ++D) {
        const char *Str = Strings + D->d_un.d_val;
        switch (D->d_tag) {
        case DT_SONAME:
          I.SoName = Str;
          break;
        case DT_NEEDED:
          I.Needed.push_back(Str);
          break;
        case DT_RUNPATH:
          I.RunPath = Str;
          break;
        case DT_RPATH:
          I.HasRPath = true;
          break;
        case DT_FLAGS_1:
          I.Flags1 = D->d_un.d_val;
          break;
        }
      }
    } else if (Sec.sh_type == SHT_DYNSYM) {
      auto *Syms = reinterpret_cast<const Elf64_Sym *>(Base + Sec.sh_offset);
      for (size_t K = 0, E = Sec.sh_size / sizeof(Elf64_Sym); K != E; ++K) {
        const Elf64_Sym &Sym = Syms[K];
        if (Sym.st_shndx == SHN_UNDEF ||
            ELF64_ST_VISIBILITY(Sym.st_other) != STV_DEFAULT)
          continue;
        std::string Name = demangle(Strings + Sym.st_name);
        if (ELF64_ST_BIND(Sym.st_info) == STB_GLOBAL)
          I.Strong.insert(Name);
        else if (ELF64_ST_BIND(Sym.st_info) == STB_WEAK)
          I.Weak.insert(Name);
      }
    }
  }
  return true;
}

TEST(ELFInterfaceTest, DynamicSection) {
  DynamicInterface I;
  ASSERT_TRUE(readInterface(NORVEX_RUNTIME_PATH, I));
  EXPECT_EQ(I.SoName, "libNORVEXBMCRuntime.so");
  EXPECT_EQ(I.RunPath,
            "$ORIGIN/../lib:$ORIGIN/../lib/x86_64-unknown-linux-gnu");
  EXPECT_FALSE(I.HasRPath);
  EXPECT_TRUE(I.Flags1 & DF_1_NODELETE);
  EXPECT_NE(std::find(I.Needed.begin(), I.Needed.end(), "libLLVMSupport.so"),
            I.Needed.end());
  // One copy of LLVM in the process: no whole-LLVM dylib beside Support.
  for (const std::string &N : I.Needed)
    EXPECT_EQ(N.find("libLLVM-"), std::string::npos) << N;
}

TEST(ELFInterfaceTest, ExportsTheClassAlone) {
  DynamicInterface I;
  ASSERT_TRUE(readInterface(NORVEX_RUNTIME_PATH, I));
  const std::multiset<std::string> Expected = {
      "norvex::bmc::BMCTrace::BMCTrace(llvm::StringRef)",
      "norvex::bmc::BMCTrace::BMCTrace(llvm::StringRef)",
      "norvex::bmc::BMCTrace::addSignal(llvm::StringRef, unsigned int)",
      "norvex::bmc::BMCTrace::ensureStep(unsigned long)",
      "norvex::bmc::BMCTrace::record(unsigned long, unsigned long, void "
      "const*)",
      "norvex::bmc::BMCTrace::lookup(unsigned long, unsigned long) const",
      "norvex::bmc::BMCTrace::printTextTrace(llvm::raw_ostream&, "
      "llvm::function_ref<std::optional<llvm::APInt> (void const*, unsigned "
      "int)>) const",
  };
  EXPECT_EQ(I.Strong, Expected);
  EXPECT_TRUE(I.Weak.empty()) << *I.Weak.begin();
}

TEST(ELFInterfaceTest, BuiltLLVMSupportIsASharedLibrary) {
  DynamicInterface I;
  ASSERT_TRUE(readInterface(NORVEX_LLVM_SUPPORT_PATH, I));
  if (I.SoName != "libLLVMSupport.so")
    GTEST_SKIP() << "LLVM provides its own shared Support: " << I.SoName;
  EXPECT_TRUE(I.Strong.count("llvm::raw_ostream::write(char const*, unsigned "
                             "long)"));
  EXPECT_TRUE(I.Strong.count("llvm::APInt::toString(llvm::SmallVectorImpl<char>"
                             "&, unsigned int, bool, bool, bool, bool) const"));
}

TEST(ELFInterfaceTest, LoadsFromAToolchainLayoutAndStays) {
  // <prefix>/lib holds the runtime and its LLVM Support, as an installed
  // toolchain would; the probe, which links only the C library, opens the
  // runtime from there with no library path set.
  char Template[] = "/tmp/norvex-bmc-prefix-XXXXXX";
  ASSERT_NE(mkdtemp(Template), nullptr);
  std::filesystem::path Prefix = Template;
  std::filesystem::path LibDir = Prefix / "lib";
  std::filesystem::create_directory(LibDir);
  for (std::filesystem::path Lib :
       {NORVEX_RUNTIME_PATH, NORVEX_LLVM_SUPPORT_PATH})
    std::filesystem::copy_file(Lib, LibDir / Lib.filename());

  std::vector<std::string> Args = {NORVEX_DLOPEN_PROBE_PATH,
                                   (LibDir / "libNORVEXBMCRuntime.so").string(),
                                   LibDir.string()};
  std::vector<char *> Argv;
  for (std::string &A : Args)
    Argv.push_back(A.data());
  Argv.push_back(nullptr);
  std::vector<char *> Env;
  for (char **E = environ; *E; ++E)
    if (std::strncmp(*E, "LD_LIBRARY_PATH=", 16) != 0 &&
        std::strncmp(*E, "LD_PRELOAD=", 11) != 0)
      Env.push_back(*E);
  Env.push_back(nullptr);

  pid_t Pid;
  int Status = -1;
  if (posix_spawn(&Pid, Argv[0], nullptr, nullptr, Argv.data(), Env.data()) ==
      0)
    waitpid(Pid, &Status, 0);
  std::filesystem::remove_all(Prefix);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0)
      << "the probe failed; its output is above";
}

} // namespace
