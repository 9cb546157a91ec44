#include <gtest/gtest.h>

#include "plugin/KORVO.h"

TEST(Construction, CachedValuesAndRate) {
  KORVO plug{iplug::CreationInfo{}};
  EXPECT_EQ(plug.mVolume1.load(), 0.2);
  EXPECT_EQ(plug.CurrentSampleRate(), 48000.0);
}
