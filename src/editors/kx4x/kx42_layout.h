// The KX-42 image and file layouts (kx42_image.cpp, kx42_json.cpp).
#pragma once

#include "editors/image_layout.h"
#include "editors/json_layout.h"
#include "editors/kx4x/kx42_config.h"

// The image layout's variant is 1 where the device has zone auto-restore,
// else 0; the file layout's is the editor variant.
const TImageLayout<TKX42Data>& KX42ImageLayout(int layoutVariant = 0);
const TJsonLayout<TKX42Data>& KX42JsonLayout();
