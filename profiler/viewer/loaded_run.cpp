#include "viewer/loaded_run.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>

namespace viewer {

namespace {

MethodRecord Placeholder(const std::string& cls, const std::string& method)
{
    MethodRecord r;
    r.Unit = "-procedure";
    r.Class = cls;
    r.Method = method;
    return r;
}

// A large table (some 100 MB for 64,000 methods) is touched once per 4 KiB page while it is
// filled; on large pages the first load costs a fraction of the page faults. Only advice: where
// the system has no large pages nothing changes.
void AdviseLargePages(void* data, size_t bytes)
{
    constexpr uintptr_t kPage = 4096;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kPage - 1);
    // The advice takes page addresses, rounded from the table's own: no pointer is made of them.
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // NOLINT(performance-no-int-to-ptr)
}

} // namespace

// Procedure numbers up to the highest record number are mapped; a higher one is not in this run.
LoadedRun::LoadedRun()
    : ProcIndex(size_t(kFilteredRecord) + 1, -1), unknown_(Placeholder("not part", "of this run")),
      filtered_(Placeholder("filtered", "out"))
{
}

MethodRecord& LoadedRun::Rec(int number)
{
    if (number == kUnknownRecord)
        return unknown_;
    if (number == kFilteredRecord)
        return filtered_;
    return records_[size_t(number - 1)];
}

const MethodRecord& LoadedRun::Rec(int number) const { return const_cast<LoadedRun*>(this)->Rec(number); }

void LoadedRun::EnsureRecords(int count)
{
    if (records_.size() < size_t(count))
        records_.resize(size_t(count));
}

void LoadedRun::ReserveRecords(int count)
{
    count = std::min(count, kMaxMethods);
    if (records_.capacity() < size_t(count)) {
        records_.reserve(size_t(count));
        AdviseLargePages(records_.data(), records_.capacity() * sizeof(MethodRecord));
    }
}

ValueFormat FormatOf(const LoadedRun& run, const ViewOptions& options)
{
    ValueFormat f;
    f.CyclesMode = run.CyclesMode;
    f.TimeUnitMode = options.TimeUnitMode;
    f.ClockMHz = run.ClockMHz > 0 ? run.ClockMHz : 1;
    f.German = options.German;
    return f;
}

int FindMethodRecord(const LoadedRun& run, const std::string& unit, const std::string& cls, const std::string& method)
{
    for (int i = 1; i <= run.MethodCount; ++i) {
        const MethodRecord& r = run.Rec(i);
        if (r.Unit == unit && r.Class == cls && r.Method == method)
            return i;
    }
    return kNoRecord;
}

} // namespace viewer
