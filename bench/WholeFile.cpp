#include "WholeFile.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

std::string ReadWhole(const QString& path) {
    std::string bytes;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

void WriteWhole(const QString& path, const std::string& bytes) {
    // Written beside and renamed over, so that whoever reads or copies the file meanwhile
    // finds it whole, the old or the new.
    const QByteArray target = QFile::encodeName(path);
    const QByteArray fresh = target + ".whole";
    FILE* file = std::fopen(fresh.constData(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0 || std::rename(fresh.constData(), target.constData()) != 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}
