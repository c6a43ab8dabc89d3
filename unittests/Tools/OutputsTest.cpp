//===- OutputsTest.cpp - The output files of one answer, all or none ------===//
///
/// \file
/// A commit of several files that fails part way: the files already
/// replaced get their old content back, a file that did not exist is gone,
/// and nothing but the files themselves is left in the folder. The failure
/// is a rename over a path that became a folder after the files were
/// prepared, which no run of the tool can arrange on purpose.
///
//===----------------------------------------------------------------------===//

#include "Outputs.h"
#include "ExitStatus.h"
#include "norvex/btor2/Model.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Path.h"
#include "gtest/gtest.h"
#include <string>
#include <vector>

using namespace llvm;
using namespace norvex;
using namespace norvex::bmc;

namespace {

Error writeNew(raw_ostream &OS, StringRef, const OutputSource &) {
  OS << "new\n";
  return Error::success();
}

class OutputsTest : public ::testing::Test {
protected:
  SmallString<128> Folder;

  void SetUp() override {
    ASSERT_FALSE(sys::fs::createUniqueDirectory("outputs-test", Folder));
  }
  void TearDown() override { (void)sys::fs::remove_directories(Folder); }

  std::string path(StringRef Name) const {
    SmallString<128> Path = Folder;
    sys::path::append(Path, Name);
    return std::string(Path);
  }

  void writeFile(StringRef Name, StringRef Text) const {
    std::error_code EC;
    raw_fd_ostream OS(path(Name), EC);
    ASSERT_FALSE(EC);
    OS << Text;
  }

  std::string readFile(StringRef Name) const {
    auto Buffer = MemoryBuffer::getFile(path(Name));
    return Buffer ? (*Buffer)->getBuffer().str() : "<none>";
  }

  std::vector<std::string> listFolder() const {
    std::vector<std::string> Names;
    std::error_code EC;
    for (sys::fs::directory_iterator I(Folder, EC), E; I != E && !EC;
         I.increment(EC))
      Names.push_back(sys::path::filename(I->path()).str());
    std::sort(Names.begin(), Names.end());
    return Names;
  }
};

TEST_F(OutputsTest, FailedRenameTakesBackTheOthers) {
  writeFile("old.txt", "old\n");
  writeFile("last.txt", "last\n");
  std::string Old = path("old.txt"), Fresh = path("fresh.txt"),
              Last = path("last.txt");
  for (auto Kind : {OutputFile::TemporaryKind::UnnamedWherePossible,
                    OutputFile::TemporaryKind::Named}) {
    const OutputKind Table[] = {
        {Old, "old", Written::BeforeSearch, writeNew},
        {Fresh, "fresh", Written::BeforeSearch, writeNew},
        {Last, "last", Written::BeforeSearch, writeNew},
    };
    Outputs Files(Table, Kind);
    ASSERT_TRUE(Files.prepare());
    btor2::Model M;
    ASSERT_FALSE(Files.write(Written::BeforeSearch, OutputSource(M)));
    // A folder cannot get a second name, so its commit comes last.
    ASSERT_FALSE(sys::fs::remove(Last));
    ASSERT_FALSE(sys::fs::create_directories(path("last.txt/inside")));

    EXPECT_EQ(Files.commit(ExitNoCounterexample), ExitUnknown);
    EXPECT_EQ(readFile("old.txt"), "old\n");
    EXPECT_FALSE(sys::fs::exists(Fresh));
    EXPECT_TRUE(sys::fs::is_directory(Last));
    EXPECT_EQ(listFolder(), (std::vector<std::string>{"last.txt", "old.txt"}));

    ASSERT_FALSE(sys::fs::remove_directories(Last));
    writeFile("last.txt", "last\n");
  }
}

TEST_F(OutputsTest, AnswerPutsAllInPlace) {
  writeFile("old.txt", "old\n");
  std::string Old = path("old.txt"), Fresh = path("fresh.txt");
  const OutputKind Table[] = {
      {Old, "old", Written::BeforeSearch, writeNew},
      {Fresh, "fresh", Written::WithCounterexample, writeNew},
  };
  Outputs Files(Table, OutputFile::TemporaryKind::UnnamedWherePossible);
  ASSERT_TRUE(Files.prepare());
  btor2::Model M;
  ASSERT_FALSE(Files.write(Written::BeforeSearch, OutputSource(M)));
  ASSERT_FALSE(Files.write(Written::WithCounterexample, OutputSource(M)));
  // Unnamed until the commit.
  EXPECT_EQ(listFolder(), (std::vector<std::string>{"old.txt"}));
  EXPECT_EQ(Files.commit(ExitCounterexample), ExitCounterexample);
  EXPECT_EQ(readFile("old.txt"), "new\n");
  EXPECT_EQ(readFile("fresh.txt"), "new\n");
  EXPECT_EQ(listFolder(), (std::vector<std::string>{"fresh.txt", "old.txt"}));
}

} // namespace
