// List order over arbitrary file names (cut at NUL bytes), in Polish: the
// result is a permutation of the input, in order by the
// collation with letter case ignored, the same whatever order the folder
// gave the names in, and sorting it again changes nothing. A folder's
// recordings put in order only as far as asked for give the same names in
// the same places, and the same name check.

#include "folder/scan.h"
#include "fuzz_check.h"
#include "fuzz_input.h"

#include <QCollator>

#include <algorithm>

namespace {

void checkOrder(const QStringList &names)
{
    QStringList sorted = names;
    folder::sortNames(sorted);

    QStringList a = names, b = sorted;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    FUZZ_CHECK(a == b, "the same names come out");

    QCollator collator(folder::listLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (qsizetype k = 1; k < sorted.size(); ++k)
        FUZZ_CHECK(collator.compare(sorted[k - 1], sorted[k]) <= 0, "in collation order");

    QStringList again = sorted;
    folder::sortNames(again);
    FUZZ_CHECK(again == sorted, "sorting again changes nothing");

    QStringList reversed = names;
    std::reverse(reversed.begin(), reversed.end());
    folder::sortNames(reversed);
    FUZZ_CHECK(reversed == sorted, "the folder's own order does not matter");

    const folder::Recordings partly(names);
    FUZZ_CHECK(partly.size() == names.size(), "every name is counted");
    for (qsizetype k : {qsizetype(0), qsizetype(1), qsizetype(9), names.size() - 1, names.size()})
        FUZZ_CHECK(partly.first(k) == sorted.mid(0, std::max<qsizetype>(k, 0)),
                   "the first names are those of the whole order");
    const folder::Recordings byPlace(names);
    for (qsizetype k = 0; k < names.size(); ++k)
        FUZZ_CHECK(byPlace.at(k) == sorted.at(k), "each place holds the name of the whole order");
    const folder::NameCheck whole = folder::checkNames(sorted);
    const folder::NameCheck part = folder::checkNames(folder::Recordings(names));
    FUZZ_CHECK(whole.pass == part.pass && whole.kind == part.kind && whole.name == part.name,
               "the name check finds the same first offender");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList names = fuzzinput::names(fuzzinput::bytes(data, size), 32);
    checkOrder(names);
    return 0;
}
