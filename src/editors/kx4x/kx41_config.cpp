#include "editors/kx4x/kx41_config.h"

#include "editors/file_json.h"
#include "editors/kx4x/kx41_layout.h"

TKX41Config::TKX41Config() : TModelBase(kKX41Card, &KX41ImageLayout, &KX41JsonLayout) {}

