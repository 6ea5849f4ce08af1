#pragma once

#include "ui_kit/elements/tips.h"

namespace tessary {

// The app's tips are the kit's.
using ui::tip;

} // namespace tessary
