#pragma once
// For the kinds' harness tests: the result screen's second chance taken as a player takes it
// (the video is ready, watched to its end), until the kind's screen is back and the doors open.

#include <gtest/gtest.h>

#include <string_view>

#include "game/minigames/tests/kind_fixture.h"

namespace lockup::testing {

inline void TakeSecondChance(KindFixture& f, std::string_view screen) {
  f.host().Answer("internalIsVideoAdsReady", true);
  f.host().PostAfter("internalShowVideoAds", "VideoAdsClosedCallBack", "video");
  ASSERT_TRUE(f.Tap("Canvas/Final/BtnAdRetry"));
  ASSERT_TRUE(f.h.WaitUntilShown(screen));
  ASSERT_TRUE(f.h.WaitUntilHidden("Canvas/Final"));
  ASSERT_TRUE(f.h.WaitUntilHidden("Canvas/Common/Fade"));
}

}  // namespace lockup::testing
