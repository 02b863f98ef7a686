/*
 * Checks that a default-constructed StreetModel starts with a zero sample rate.
 */
#include <gtest/gtest.h>
#include "StreetModel.h"

TEST (StreetModelSmoke, Constructs)
{
    StreetModel model;
    EXPECT_EQ (model.sampleRate, 0.0);
}
