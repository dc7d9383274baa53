#ifndef _WIN32
#include "mpvlibrary.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace mpvlibrary {

void *open(const char *fileName, const char **error)
{
    // Local binding: libmpv's symbols must not take the place of the stubs of the same names
    // (the stubs themselves are never exported, so libmpv's calls of its own entry points cannot
    // reach them either). Its libraries bind their symbols as every library does, the program's
    // first: never RTLD_DEEPBIND. That searched libmpv's own dependencies first, which binds their
    // malloc and free to the C library's even where the user preloads another allocator (jemalloc,
    // glibc's libc_malloc_debug for MALLOC_CHECK_, a sanitizer's runtime), while the rest of the
    // program uses the preloaded one: memory made by one and freed by the other aborted the program
    // at exit. The load takes somewhat longer so (every library of the program is searched before
    // libmpv's own), and runs on a worker after the first screen is drawn.
    void *library = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!library && error)
        *error = dlerror();
    return library;
}

void close(void *library)
{
    if (library)
        dlclose(library);
}

void *symbol(void *library, const char *name)
{
    return library ? dlsym(library, name) : nullptr;
}

namespace {

// The kind of shared object this program can load.
#if __SIZEOF_POINTER__ == 8
constexpr unsigned char kElfClass = ELFCLASS64;
#else
constexpr unsigned char kElfClass = ELFCLASS32;
#endif
#if defined(__x86_64__)
constexpr int kMachine = EM_X86_64;
constexpr char kMultiarch[] = "x86_64-linux-gnu";
#elif defined(__aarch64__)
constexpr int kMachine = EM_AARCH64;
constexpr char kMultiarch[] = "aarch64-linux-gnu";
#elif defined(__i386__)
constexpr int kMachine = EM_386;
constexpr char kMultiarch[] = "i386-linux-gnu";
#else
constexpr int kMachine = EM_NONE;   // not checked
constexpr char kMultiarch[] = "";
#endif

// A file mapped read-only for its whole size.
class MappedFile
{
public:
    explicit MappedFile(const std::string &path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            _error = std::strerror(errno);
            return;
        }
        struct stat info
        {};
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
            _error = "not a regular file";
        } else {
            void *data = mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (data == MAP_FAILED) {
                _error = std::strerror(errno);
            } else {
                _data = static_cast<const unsigned char *>(data);
                _size = size_t(info.st_size);
            }
        }
        ::close(fd);
    }
    ~MappedFile()
    {
        if (_data)
            munmap(const_cast<unsigned char *>(_data), _size);
    }
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    const unsigned char *data() const { return _data; }
    size_t size() const { return _size; }
    const std::string &error() const { return _error; }
    // Whether `length` bytes from `offset` lie inside the file.
    bool holds(uint64_t offset, uint64_t length) const { return offset <= _size && length <= _size - offset; }

private:
    const unsigned char *_data = nullptr;
    size_t _size = 0;
    std::string _error;
};

enum class Verdict { Libmpv,
                     OtherMachine,
                     NotLibmpv,
                     Unreadable };

// What `path` is to this program: libmpv (a shared object of this machine whose dynamic symbols
// define mpv_client_api_version), a shared object for another machine (the loader passes over
// those), or something that cannot be libmpv (`why` says what).
Verdict inspect(const std::string &path, std::string *why)
{
    const MappedFile file(path);
    if (!file.data()) {
        *why = path + ": " + file.error();
        return Verdict::Unreadable;
    }
    const auto *header = reinterpret_cast<const ElfW(Ehdr) *>(file.data());
    if (file.size() < EI_NIDENT || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0) {
        *why = path + ": not an ELF shared object";
        return Verdict::NotLibmpv;
    }
    if (file.data()[EI_CLASS] != kElfClass || file.size() < sizeof(ElfW(Ehdr))
        || (kMachine != EM_NONE && header->e_machine != kMachine)) {
        *why = path + ": a shared object for another machine";
        return Verdict::OtherMachine;
    }
    if (header->e_type != ET_DYN) {
        *why = path + ": not an ELF shared object";
        return Verdict::NotLibmpv;
    }
    const auto *sections = reinterpret_cast<const ElfW(Shdr) *>(file.data() + header->e_shoff);
    const bool sectionsHeld = header->e_shentsize == sizeof(ElfW(Shdr))
        && file.holds(header->e_shoff, uint64_t(header->e_shnum) * sizeof(ElfW(Shdr)));
    for (unsigned i = 0; sectionsHeld && i < header->e_shnum; ++i) {
        const ElfW(Shdr) &symbols = sections[i];
        if (symbols.sh_type != SHT_DYNSYM || symbols.sh_link >= header->e_shnum)
            continue;
        const ElfW(Shdr) &names = sections[symbols.sh_link];
        if (!file.holds(symbols.sh_offset, symbols.sh_size) || !file.holds(names.sh_offset, names.sh_size))
            continue;
        const auto *symbol = reinterpret_cast<const ElfW(Sym) *>(file.data() + symbols.sh_offset);
        const char *text = reinterpret_cast<const char *>(file.data() + names.sh_offset);
        static constexpr char kWanted[] = "mpv_client_api_version";
        for (size_t k = 0, count = symbols.sh_size / sizeof(ElfW(Sym)); k < count; ++k) {
            if (symbol[k].st_shndx == SHN_UNDEF || symbol[k].st_name + sizeof kWanted > names.sh_size)
                continue;
            if (std::memcmp(text + symbol[k].st_name, kWanted, sizeof kWanted) == 0)
                return Verdict::Libmpv;
        }
    }
    *why = path + " is not a libmpv library (mpv_client_api_version is missing)";
    return Verdict::NotLibmpv;
}

// The paths the loader's cache (/etc/ld.so.cache, as ldconfig writes it) gives for `name`.
std::vector<std::string> cachedPaths(const std::string &name)
{
    std::vector<std::string> paths;
    const MappedFile cache("/etc/ld.so.cache");
    if (!cache.data())
        return paths;
    static constexpr char kOldMagic[] = "ld.so-1.7.0";
    static constexpr char kNewMagic[] = "glibc-ld.so.cache1.1";
    constexpr size_t kOldHeader = 16, kOldEntry = 12, kNewHeader = 48, kNewEntry = 24;
    uint64_t start = 0;
    // An older cache holds the old table first and the new one after it.
    if (cache.holds(0, kOldHeader) && std::memcmp(cache.data(), kOldMagic, sizeof kOldMagic - 1) == 0) {
        uint32_t oldCount = 0;
        std::memcpy(&oldCount, cache.data() + 12, 4);
        start = (kOldHeader + uint64_t(oldCount) * kOldEntry + 7) & ~uint64_t(7);
    }
    if (!cache.holds(start, kNewHeader) || std::memcmp(cache.data() + start, kNewMagic, sizeof kNewMagic - 1) != 0)
        return paths;
    uint32_t count = 0;
    std::memcpy(&count, cache.data() + start + 20, 4);
    if (!cache.holds(start + kNewHeader, uint64_t(count) * kNewEntry))
        return paths;
    // Texts are counted from the start of the new table.
    const char *base = reinterpret_cast<const char *>(cache.data() + start);
    const uint64_t room = cache.size() - start;
    const auto textAt = [&](uint32_t offset) -> const char * {
        if (offset >= room || !std::memchr(base + offset, '\0', room - offset))
            return nullptr;
        return base + offset;
    };
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char *entry = cache.data() + start + kNewHeader + uint64_t(i) * kNewEntry;
        uint32_t key = 0, value = 0;
        std::memcpy(&key, entry + 4, 4);
        std::memcpy(&value, entry + 8, 4);
        const char *entryName = textAt(key);
        const char *entryPath = textAt(value);
        if (entryName && entryPath && name == entryName)
            paths.emplace_back(entryPath);
    }
    return paths;
}

// Where the loader looks for a file named without a folder, in its order: the folders of
// LD_LIBRARY_PATH, its cache, the system's folders.
std::vector<std::string> searchPaths(const std::string &name)
{
    std::vector<std::string> paths;
    if (const char *folders = std::getenv("LD_LIBRARY_PATH")) {
        std::string list(folders);
        size_t from = 0;
        while (from <= list.size()) {
            const size_t end = list.find_first_of(":;", from);
            const std::string folder = list.substr(from, end == std::string::npos ? std::string::npos : end - from);
            paths.push_back((folder.empty() ? std::string(".") : folder) + "/" + name);
            if (end == std::string::npos)
                break;
            from = end + 1;
        }
    }
    for (std::string &path : cachedPaths(name))
        paths.push_back(std::move(path));
    std::vector<std::string> folders;
    if (*kMultiarch)
        folders = {std::string("/lib/") + kMultiarch, std::string("/usr/lib/") + kMultiarch};
    if (kElfClass == ELFCLASS64) {
        folders.emplace_back("/lib64");
        folders.emplace_back("/usr/lib64");
    }
    folders.emplace_back("/lib");
    folders.emplace_back("/usr/lib");
    for (const std::string &folder : folders)
        paths.push_back(folder + "/" + name);
    return paths;
}

}   // namespace

bool locate(const std::vector<std::string> &candidates, std::string *foundFile, std::string *error)
{
    for (const std::string &name : candidates) {
        // A name with a folder is that file; a bare name is searched for as the loader does.
        const std::vector<std::string> paths =
            name.find('/') != std::string::npos ? std::vector<std::string>{name} : searchPaths(name);
        std::string why = name + ": not found";
        bool decided = false;
        for (const std::string &path : paths) {
            if (name.find('/') == std::string::npos && access(path.c_str(), F_OK) != 0)
                continue;
            switch (inspect(path, &why)) {
            case Verdict::Libmpv:
                *foundFile = path;
                return true;
            case Verdict::OtherMachine:
                continue;   // the loader goes on to the next folder
            case Verdict::NotLibmpv:
            case Verdict::Unreadable:
                decided = true;
                break;
            }
            if (decided)
                break;
        }
        *error = why;
    }
    if (error->empty())
        *error = "No libmpv library to load";
    return false;
}

}   // namespace mpvlibrary
#endif
