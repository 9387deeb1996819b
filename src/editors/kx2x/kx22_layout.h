// The KX-22 image and file layouts (kx22_image.cpp, kx22_json.cpp).
#pragma once

#include "editors/image_layout.h"
#include "editors/json_layout.h"
#include "editors/kx2x/kx22_config.h"

// The image of editor variant `variant` (0 or 1).
const TImageLayout<TKX22Data>& KX22ImageLayout(int variant);
const TJsonLayout<TKX22Data>& KX22JsonLayout();
