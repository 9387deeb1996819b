// The KX-21 image and file layouts (kx21_image.cpp, kx21_json.cpp).
#pragma once

#include "editors/image_layout.h"
#include "editors/json_layout.h"
#include "editors/kx2x/kx21_config.h"

const TImageLayout<TKX21Data>& KX21ImageLayout(int layoutVariant = 0);
const TJsonLayout<TKX21Data>& KX21JsonLayout();
