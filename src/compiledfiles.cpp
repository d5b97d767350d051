#include "compiledfiles.h"

#include <QDirIterator>
#include <QResource>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#if defined(Q_OS_LINUX)
#include <QFile>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace compiledfiles {

namespace {

#if defined(Q_OS_LINUX)

using Span = std::pair<std::uintptr_t, std::uintptr_t>; // [first, end) of bytes in memory

// Where the bytes of every compiled-in file of the game lie, joined where they follow each other
// with no more than a file's small header between them.
std::vector<Span> files_in_memory()
{
    constexpr std::uintptr_t header = 16;
    std::vector<Span> files;
    QDirIterator it(QStringLiteral(":/resource"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QResource file(it.next());
        const auto first = reinterpret_cast<std::uintptr_t>(file.data());
        if (first != 0 && file.size() > 0)
            files.emplace_back(first, first + std::uintptr_t(file.size()));
    }
    std::sort(files.begin(), files.end());
    std::vector<Span> joined;
    for (const Span& file : files) {
        if (!joined.empty() && file.first <= joined.back().second + header)
            joined.back().second = std::max(joined.back().second, file.second);
        else
            joined.push_back(file);
    }
    return joined;
}

// The mappings of the program that are read from a file and never written, from /proc/self/maps:
// only there do pages given back come back as they were.
std::vector<Span> read_only_file_mappings()
{
    std::vector<Span> mappings;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return mappings;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || !fields[1].startsWith("r-") || fields[1].at(3) != 'p')
            continue;
        const QList<QByteArray> range = fields[0].split('-');
        if (range.size() == 2)
            mappings.emplace_back(range[0].toULongLong(nullptr, 16),
                                  range[1].toULongLong(nullptr, 16));
    }
    return mappings;
}

// The whole pages within the compiled-in files that lie in read-only mappings of the executable.
std::vector<Span> pages_of_files()
{
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::vector<Span> mappings = read_only_file_mappings();
    std::vector<Span> pages;
    for (const Span& files : files_in_memory()) {
        const std::uintptr_t first = (files.first + page - 1) / page * page;
        const std::uintptr_t end = files.second / page * page;
        const bool read_only = std::any_of(mappings.begin(), mappings.end(), [&](const Span& m) {
            return m.first <= first && end <= m.second;
        });
        if (first < end && read_only)
            pages.emplace_back(first, end);
    }
    return pages;
}

#endif

} // namespace

void give_back_read_pages()
{
#if defined(Q_OS_LINUX)
    static const std::vector<Span> pages = pages_of_files(); // the files do not move
    for (const Span& span : pages)
        madvise(reinterpret_cast<void*>(span.first), span.second - span.first, MADV_DONTNEED);
#endif
}

} // namespace compiledfiles
