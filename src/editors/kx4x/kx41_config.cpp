#include "editors/kx4x/kx41_config.h"

#include "editors/file_json.h"
#include "editors/kx4x/kx41_layout.h"

TKX41Config::TKX41Config() : TModelBase(kKX41Card, &KX41ImageLayout, &KX41JsonLayout) {}

std::string TKX41Config::SheetJson() {
  const std::string text = ToJson();
  TFileJson json;
  if (!ParseFileJson(text, json)) return text;
  json["guse"] = FData.Gprs;
  return json.dump();
}
