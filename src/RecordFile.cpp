/*
 * Opens and rewrites the catalogue file, taking a missing one as empty and letting other open
 * errors out as exceptions.
 */
#include "RecordFile.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"

bool OpenForReading(textfile::TextFile& file) {
    const int error = file.Reset();
    if (error == 0)
        return true;
    if (error != textfile::ErrorNumber::FileNotFound)
        throw textfile::EInOutError(error);
    // The new file is closed at once, so on false the caller has nothing to close.
    file.Rewrite();
    file.Close();
    return false;
}

void OpenForAppending(textfile::TextFile& file) {
    try {
        file.Append(LinesPerEntry);
    } catch (const textfile::EInOutError& failure) {
        // Only a missing file may reach Rewrite, which would empty an existing one; any other
        // failure goes on to the caller.
        if (failure.ErrorCode() != textfile::ErrorNumber::FileNotFound)
            throw;
        file.Rewrite();
    }
}

std::optional<textfile::Change> RewriteEntries(std::span<const std::size_t> places,
                                               const textfile::EntryRewrite::Decide& decide) {
    return textfile::EntryRewrite::Run(RecordFileName, LinesPerEntry, places, decide);
}

std::optional<textfile::Change> RewriteEntries(std::span<const std::size_t> places,
                                               const textfile::EntryRewrite::Decide& decide,
                                               const textfile::EntryRewrite::Look& look) {
    return textfile::EntryRewrite::Run(RecordFileName, LinesPerEntry, places, decide, look);
}

std::optional<textfile::Change> SiftEntries(const textfile::EntryRewrite::Keep& keep) {
    std::optional<textfile::Change> change =
        textfile::EntryRewrite::Sift(RecordFileName, LinesPerEntry, keep);
    // Without a change, this open still creates a missing file and raises when the file cannot be
    // opened.
    if (!change) {
        textfile::TextFile file(RecordFileName);
        if (OpenForReading(file))
            file.Close();
    }
    return change;
}
