#pragma once
// A random source that the tests script.

#include "board/practice.h"

#include <QList>

#include <memory>

namespace testsupport {

// Draws `script` first, then the highest number allowed, which keeps every
// item in its place.
inline practice::RandomSource scripted(QList<int> script)
{
    auto left = std::make_shared<QList<int>>(std::move(script));
    return [left](int bound) {
        if (left->isEmpty())
            return bound - 1;
        const int r = left->takeFirst();
        return r < bound ? r : bound - 1;
    };
}

} // namespace testsupport
