// The STATIC class: text labels (wrapped), icons, simple frames.
#pragma once

namespace platform::user {

void RegisterStaticClass();

}  // namespace platform::user
