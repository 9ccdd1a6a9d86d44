#include "COutputFile.h"

#include <cerrno>
#include <string>

#include "CommandLine.h"
#include "document/FileErrorText.h"
#include "text/Cp1251.h"

bool COutputFile::Failed() {
    error = errno != 0 ? errno : EIO;
    return false;
}

bool COutputFile::Write(std::string_view bytes) {
    if (error != 0)
        return false;
    errno = 0;
    // One thread writes at a time, the machine's worker while the program runs and the caller
    // after it: the stream's own lock would only cost, once per number a loop prints.
    if (fwrite_unlocked(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return Failed();
    return true;
}

bool COutputFile::Flush() {
    if (error != 0)
        return false;
    errno = 0;
    if (std::fflush(file) != 0)
        return Failed();
    return true;
}

int COutputFile::Finish(const CRunOptions& streams, int status) {
    if (Flush())
        return status;
    const std::string line =
        "kavro-run: не удалось записать вывод: "_cp + FileErrorText(error) + '\n';
    const std::string shown = streams.ToStream(line);
    std::fwrite(shown.data(), 1, shown.size(), stderr);
    return kExitOutputLost;
}
