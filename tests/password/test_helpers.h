#pragma once

#include "password/items.h"

#include <gtest/gtest.h>

#include <string>

/** Index of a password item by name; fails the test when the name is unknown. */
inline int ItemIndex(const std::string& name)
{
    const int index = FindPasswordItem(name);
    EXPECT_GE(index, 0) << "no password item " << name;
    return index;
}
