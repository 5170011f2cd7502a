/*
 * Checks which error numbers and messages come out when a text file cannot be opened or is used in
 * the wrong state, and that the data on disk survives the failure. The file tests work in a
 * ScratchDirectory, mostly on a kDataFile written beforehand, and open it through TextFile. Open
 * turns returned and thrown failures into one number, so that the three ways of opening can be run
 * from the same loops and tables. The last tables check how the system's own error numbers, from
 * Windows or errno, are translated into that numbering.
 */
#include "OutsideOpening.h"
#include "ScratchDirectory.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "textfile/TextFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#endif

namespace textfile_test {
namespace {

// Reads back as one whole entry, {A, B, C}. Tests compare the file with it afterwards to see that
// a failed or abandoned opening changed nothing.
const std::string kContent = "A\r\nB\r\nC\r\n";

// Reset opens for reading and returns its error number; the other two open for writing and throw
// theirs.
enum class Operation { Reset, Append, Rewrite };

// The result also becomes part of the Sharing test names, where googletest takes only letters,
// digits and underscores.
const char* NameOf(Operation operation) {
    switch (operation) {
    case Operation::Reset:
        return "Reset";
    case Operation::Append:
        return "Append";
    case Operation::Rewrite:
        return "Rewrite";
    }
    return "?";
}

// Opens file as operation says; Reset's result and the others' failures alike as a number.
int Open(textfile::TextFile& file, Operation operation) {
    // In all three cases 0 means that the file was opened.
    switch (operation) {
    case Operation::Reset:
        return file.Reset();
    case Operation::Append:
        return ErrorOf([&] { file.Append(kLinesPerEntry); });
    case Operation::Rewrite:
        return ErrorOf([&] { file.Rewrite(); });
    }
    // Reached only by a value outside the enumeration; -1 matches neither success nor an error
    // number expected here.
    return -1;
}

class Failing : public ::testing::Test {
protected:
    // googletest builds a new fixture object for each test, so no test sees another's files. The
    // locals of a test body, an open TextFile among them, are destroyed before this member.
    ScratchDirectory folder_;
};

// The name exists but is no file, so the answer has to be access denied and not file not found,
// for reading and writing alike.
TEST_F(Failing, DirectoryNamedLikeTheFileIsAccessDenied) {
    ASSERT_TRUE(std::filesystem::create_directory(kDataFile));
    for (Operation operation : {Operation::Reset, Operation::Append, Operation::Rewrite}) {
        textfile::TextFile file(kDataFile);
        EXPECT_EQ(Open(file, operation), textfile::ErrorNumber::AccessDenied) << NameOf(operation);
        EXPECT_FALSE(file.IsOpen());
    }
    // The directory is still there, and the failed Append and Rewrite left nothing beside it.
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{kDataFile});
}

// Append needs a file that exists: it must fail as Reset does and not create one. Rewrite is left
// out here.
TEST_F(Failing, MissingFileIsNotFoundAndStaysMissing) {
    textfile::TextFile file(kDataFile);
    EXPECT_EQ(file.Reset(), textfile::ErrorNumber::FileNotFound);
    EXPECT_EQ(ErrorOf([&] { file.Append(kLinesPerEntry); }), textfile::ErrorNumber::FileNotFound);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(folder_.Names().empty());
}

#if defined(_WIN32)
// A number the program has no name for still comes through as the system gave it.
TEST_F(Failing, NameWindowsCannotHoldGivesTheSystemsNumber) {
    // Windows allows no question mark in a file name. The number is the one that
    // SystemErrorMapping below expects to pass through unchanged, 123.
    textfile::TextFile file("data?.txt");
    EXPECT_EQ(file.Reset(), ERROR_INVALID_NAME);
    EXPECT_EQ(ErrorOf([&] { file.Rewrite(); }), ERROR_INVALID_NAME);
    EXPECT_EQ(ErrorOf([&] { file.Append(kLinesPerEntry); }), ERROR_INVALID_NAME);
    EXPECT_TRUE(folder_.Names().empty());
}
#endif

// On Windows the bits become the read-only attribute.
TEST_F(Failing, ReadOnlyFileCannotBeWritten) {
    using std::filesystem::perms;
    WriteBytes(kDataFile, kContent);
    std::filesystem::permissions(kDataFile,
                                 perms::owner_read | perms::group_read | perms::others_read);
    // Permission bits do not bind root, so an opening is tried first to see whether they count for
    // this user. Append mode keeps the content if it succeeds, and the temporary stream closes the
    // file again at once.
    if (std::ofstream(kDataFile, std::ios::binary | std::ios::app).is_open()) {
        // The skip leaves the test early, so the write permission has to be given back here as
        // well as at the end.
        std::filesystem::permissions(kDataFile, perms::owner_write,
                                     std::filesystem::perm_options::add);
        GTEST_SKIP() << "this user may write any file (root, or wine run by root)";
    }
    // Reset is not tried, since the file may still be read.
    for (Operation operation : {Operation::Append, Operation::Rewrite}) {
        textfile::TextFile file(kDataFile);
        EXPECT_EQ(Open(file, operation), textfile::ErrorNumber::AccessDenied) << NameOf(operation);
    }
    EXPECT_EQ(ReadBytes(kDataFile), kContent);
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{kDataFile});
    // Windows removes no read-only file, so the folder could not go otherwise.
    std::filesystem::permissions(kDataFile, perms::owner_write, std::filesystem::perm_options::add);
}

// What keeps data.txt open while a second opening is tried: another process, or one of our
// own openings.
enum class Holder { OtherReader, OtherWriter, Reading, Appending, Rewriting };

const char* NameOf(Holder holder) {
    switch (holder) {
    case Holder::OtherReader:
        return "OtherReader";
    case Holder::OtherWriter:
        return "OtherWriter";
    case Holder::Reading:
        return "Reading";
    case Holder::Appending:
        return "Appending";
    case Holder::Rewriting:
        return "Rewriting";
    }
    return "?";
}

// One test for each pair of a holder, who has the file open first, and the operation tried against
// it.
class Sharing : public ::testing::TestWithParam<std::tuple<Holder, Operation>> {
protected:
    // Takes hold of the file; the hold ends when the returned object goes.
    std::shared_ptr<void> Hold(Holder holder) {
        switch (holder) {
        case Holder::OtherReader:
        case Holder::OtherWriter:
            // A shared_ptr<void> made from a typed one still destroys the object as its real type,
            // so dropping the result closes the opening whichever kind it is.
            return std::make_shared<OutsideOpening>(kDataFile, holder == Holder::OtherReader
                                                                   ? OutsideOpening::Kind::Reader
                                                                   : OutsideOpening::Kind::Writer);
        case Holder::Reading:
        case Holder::Appending:
        case Holder::Rewriting: {
            auto file = std::make_shared<textfile::TextFile>(kDataFile);
            const Operation operation = holder == Holder::Reading     ? Operation::Reset
                                        : holder == Holder::Appending ? Operation::Append
                                                                      : Operation::Rewrite;
            // A hold that failed to open would let the second opening succeed and blame the wrong
            // side, so it is checked here.
            EXPECT_EQ(Open(*file, operation), 0);
            // This line must never reach the disk: the TextFile is destroyed without Close, and
            // the test then expects kContent unchanged.
            if (holder != Holder::Reading)
                file->WriteLn("held");
            return file;
        }
        }
        return {};
    }

    ScratchDirectory folder_;
};

TEST_P(Sharing, OnlyReadersShare) {
    const auto [holder, operation] = GetParam();
    WriteBytes(kDataFile, kContent);
    // A reader beside a reader is the one combination that works: Reading with Reset gives 0,
    // while Reading with Append, or Appending with Reset, gives SharingViolation.
    const bool shares = (holder == Holder::OtherReader || holder == Holder::Reading) &&
                        operation == Operation::Reset;
    {
        // Declared before file, so it is destroyed after it: the holder keeps its opening for as
        // long as the second one is tried and read.
        const std::shared_ptr<void> hold = Hold(holder);
        textfile::TextFile file(kDataFile);
        EXPECT_EQ(Open(file, operation), shares ? 0 : textfile::ErrorNumber::SharingViolation);
        EXPECT_EQ(file.IsOpen(), shares);
        if (shares) {
            EXPECT_EQ(ReadEntries(file), (std::vector<Entry>{{"A", "B", "C"}}));
        }
    }
    // The holder let go without committing anything: the file is as it was, and it opens.
    EXPECT_EQ(ReadBytes(kDataFile), kContent);
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{kDataFile});
    // The same operation that may have been refused above must now succeed, which shows that
    // neither the holder nor the failed attempt left a lock behind.
    textfile::TextFile file(kDataFile);
    EXPECT_EQ(Open(file, operation), 0);
}

// Five holders by three operations make 15 tests, with names such as Reading_Append.
INSTANTIATE_TEST_SUITE_P(
    Openings, Sharing,
    ::testing::Combine(::testing::Values(Holder::OtherReader, Holder::OtherWriter, Holder::Reading,
                                         Holder::Appending, Holder::Rewriting),
                       ::testing::Values(Operation::Reset, Operation::Append, Operation::Rewrite)),
    [](const auto& row) {
        return std::string(NameOf(std::get<0>(row.param))) + "_" + NameOf(std::get<1>(row.param));
    });

// Using a file that is not open, or open the other way, is the classic run-time failure.
struct MisuseCase {
    const char* name;
    // Brings the file into the state under test and is meant to succeed; only the failure of use
    // is compared with error.
    std::function<void(textfile::TextFile&)> open;
    std::function<void(textfile::TextFile&)> use;
    int error;
};

// googletest finds this by argument-dependent lookup, so it has to stand in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const MisuseCase& c, std::ostream* out) {
    *out << c.name;
}

void NotOpened(textfile::TextFile&) {}
// ASSERT_EQ returns from the function it stands in, so these helpers must return void, and a
// failure here ends the helper but not the test that called it.
void Closed(textfile::TextFile& file) {
    ASSERT_EQ(file.Reset(), 0);
    file.Close();
}
void ForReading(textfile::TextFile& file) {
    ASSERT_EQ(file.Reset(), 0);
}
void ForAppending(textfile::TextFile& file) {
    file.Append(kLinesPerEntry);
}
void ForRewriting(textfile::TextFile& file) {
    file.Rewrite();
}

void UseEof(textfile::TextFile& file) {
    (void)file.Eof();
}
void UseReadLn(textfile::TextFile& file) {
    std::string text;
    file.ReadLn(text);
}
void UseWriteLn(textfile::TextFile& file) {
    file.WriteLn("X");
}
void UseClose(textfile::TextFile& file) {
    file.Close();
}

// 103 is expected wherever the file is not open, 104 when a reading call meets a file opened for
// writing, and 105 for the reverse. Closing twice is an error as well, not a call without effect.
const MisuseCase kMisuseCases[] = {
    {"eof_not_open", NotOpened, UseEof, 103},
    {"readln_not_open", NotOpened, UseReadLn, 103},
    {"writeln_not_open", NotOpened, UseWriteLn, 103},
    {"close_not_open", NotOpened, UseClose, 103},
    {"eof_after_close", Closed, UseEof, 103},
    {"readln_after_close", Closed, UseReadLn, 103},
    {"close_after_close", Closed, UseClose, 103},
    {"writeln_while_reading", ForReading, UseWriteLn, 105},
    {"eof_while_appending", ForAppending, UseEof, 104},
    {"readln_while_rewriting", ForRewriting, UseReadLn, 104},
};

class Misuse : public ::testing::TestWithParam<MisuseCase> {
protected:
    ScratchDirectory folder_;
};

// In the last three rows the file is open when the wrong call comes, so the failure itself has to
// close it, and for appending and rewriting it must do so without changing the content.
TEST_P(Misuse, RaisesTheRunTimeErrorAndClosesTheFile) {
    const MisuseCase& c = GetParam();
    WriteBytes(kDataFile, kContent);
    textfile::TextFile file(kDataFile);
    c.open(file);
    EXPECT_EQ(ErrorOf([&] { c.use(file); }), c.error);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadBytes(kDataFile), kContent);
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{kDataFile});
}

INSTANTIATE_TEST_SUITE_P(Uses, Misuse, ::testing::ValuesIn(kMisuseCases),
                         [](const auto& row) { return std::string(row.param.name); });

struct MessageCase {
    int error;
    const char* message;
};

void PrintTo(const MessageCase& c, std::ostream* out) {
    *out << c.error;
}

class Message : public ::testing::TestWithParam<MessageCase> {};

// The text is checked both from the number alone and through an exception built from it, so the
// two cannot drift apart.
TEST_P(Message, IsChosenByNumber) {
    const MessageCase& c = GetParam();
    EXPECT_EQ(textfile::EInOutError::MessageFor(c.error), c.message);
    const textfile::EInOutError failure(c.error);
    // what() gives a C string; EXPECT_EQ would compare the pointers, not the text.
    EXPECT_STREQ(failure.what(), c.message);
    EXPECT_EQ(failure.ErrorCode(), c.error);
}

// Seven numbers have a text of their own. The others fall back to the number itself, as 32 gives
// "I/O error 32", and so do 0 and the large 1022.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Message,
    ::testing::Values(MessageCase{2, "File not found"}, MessageCase{3, "Invalid filename"},
                      MessageCase{4, "Too many open files"}, MessageCase{5, "File access denied"},
                      MessageCase{100, "Read beyond end of file"}, MessageCase{101, "Disk full"},
                      MessageCase{106, "Invalid numeric input"}, MessageCase{32, "I/O error 32"},
                      MessageCase{103, "I/O error 103"}, MessageCase{0, "I/O error 0"},
                      MessageCase{1022, "I/O error 1022"}));

#if defined(_WIN32)
struct SystemErrorCase {
    const char* name;
    unsigned long lastError;
    int error;
};

void PrintTo(const SystemErrorCase& c, std::ostream* out) {
    *out << c.name;
}

class SystemErrorMapping : public ::testing::TestWithParam<SystemErrorCase> {};

TEST_P(SystemErrorMapping, KeepsTheSystemsNumberButForAFullDisk) {
    const SystemErrorCase& c = GetParam();
    EXPECT_EQ(textfile::FromSystemError(c.lastError), c.error);
}

// Most rows come out as they went in. Both disk-full errors, 39 and 112, become 101, and
// ERROR_SUCCESS becomes 31, so that a failure for which the system gave no reason does not read as
// 0, which stands for success.
INSTANTIATE_TEST_SUITE_P(
    Table, SystemErrorMapping,
    ::testing::Values(SystemErrorCase{"FILE_NOT_FOUND", ERROR_FILE_NOT_FOUND, 2},
                      SystemErrorCase{"PATH_NOT_FOUND", ERROR_PATH_NOT_FOUND, 3},
                      SystemErrorCase{"TOO_MANY_OPEN_FILES", ERROR_TOO_MANY_OPEN_FILES, 4},
                      SystemErrorCase{"ACCESS_DENIED", ERROR_ACCESS_DENIED, 5},
                      SystemErrorCase{"NOT_ENOUGH_MEMORY", ERROR_NOT_ENOUGH_MEMORY, 8},
                      SystemErrorCase{"WRITE_PROTECT", ERROR_WRITE_PROTECT, 19},
                      SystemErrorCase{"GEN_FAILURE", ERROR_GEN_FAILURE, 31},
                      SystemErrorCase{"SHARING_VIOLATION", ERROR_SHARING_VIOLATION, 32},
                      SystemErrorCase{"LOCK_VIOLATION", ERROR_LOCK_VIOLATION, 33},
                      SystemErrorCase{"HANDLE_DISK_FULL", ERROR_HANDLE_DISK_FULL, 101},
                      SystemErrorCase{"FILE_EXISTS", ERROR_FILE_EXISTS, 80},
                      SystemErrorCase{"INVALID_NAME", ERROR_INVALID_NAME, 123},
                      SystemErrorCase{"DISK_FULL", ERROR_DISK_FULL, 101},
                      SystemErrorCase{"no_reason_given", ERROR_SUCCESS, 31}),
    [](const auto& row) { return std::string(row.param.name); });
#else
struct ErrnoCase {
    const char* name;
    int errnoValue;
    // Says that the errno came from taking the lock. It turns EWOULDBLOCK into 32, the sharing
    // violation, but ENOENT stays 2 even with it.
    bool lockConflict;
    int error;
};

void PrintTo(const ErrnoCase& c, std::ostream* out) {
    *out << c.name;
}

class ErrnoMapping : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(ErrnoMapping, GivesTheWindowsNumber) {
    const ErrnoCase& c = GetParam();
    EXPECT_EQ(textfile::FromErrno(c.errnoValue, c.lockConflict), c.error);
}

// Several errno values share one number: ENOTDIR, ENAMETOOLONG and ELOOP give 3, the four kinds of
// refusal give 5, and a full disk, a used-up quota and a file grown too large all give 101.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrnoMapping,
    ::testing::Values(
        ErrnoCase{"ENOENT", ENOENT, false, 2}, ErrnoCase{"ENOTDIR", ENOTDIR, false, 3},
        ErrnoCase{"ENAMETOOLONG", ENAMETOOLONG, false, 3}, ErrnoCase{"ELOOP", ELOOP, false, 3},
        ErrnoCase{"EMFILE", EMFILE, false, 4}, ErrnoCase{"ENFILE", ENFILE, false, 4},
        ErrnoCase{"EACCES", EACCES, false, 5}, ErrnoCase{"EPERM", EPERM, false, 5},
        ErrnoCase{"EROFS", EROFS, false, 5}, ErrnoCase{"EISDIR", EISDIR, false, 5},
        ErrnoCase{"EWOULDBLOCK_from_the_lock", EWOULDBLOCK, true, 32},
        ErrnoCase{"ENOENT_from_the_lock", ENOENT, true, 2}, ErrnoCase{"ENOSPC", ENOSPC, false, 101},
        ErrnoCase{"EDQUOT", EDQUOT, false, 101}, ErrnoCase{"EFBIG", EFBIG, false, 101},
        ErrnoCase{"EIO", EIO, false, 31}),
    [](const auto& row) { return std::string(row.param.name); });

// Any other errno must not pass for a failure with a meaning of its own.
TEST(ErrnoMappingOthers, NeverTakeANumberWithAMeaning) {
    // EWOULDBLOCK is here too: without the lock flag it must not be taken for a sharing violation,
    // 32.
    for (int errnoValue : {EWOULDBLOCK, EINVAL, EBADF, EXDEV, EEXIST, EINTR, ENOLCK, EBUSY}) {
        const int error = textfile::FromErrno(errnoValue);
        // Handing errno on unchanged would not do: EINTR is 4 on Linux and would read as "Too many
        // open files". 0 is in the list because it would pass for success.
        for (int taken : {0, 2, 3, 4, 5, 31, 32, 100, 101, 103, 104, 105, 106})
            EXPECT_NE(error, taken) << "errno " << errnoValue;
        // The number must also have no text of its own, so the message shows the number itself.
        EXPECT_EQ(textfile::EInOutError::MessageFor(error), "I/O error " + std::to_string(error));
    }
}

#endif

} // namespace
} // namespace textfile_test
