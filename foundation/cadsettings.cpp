// cadsettings: CAD settings defaults.
#include "foundation/cadsettings.h"

#include <algorithm>

namespace qorva {

CadSettings cadSettings;
CadRun cadrun;

void ResetVentrixAndColorLayers() {
  for (int i = 1; i <= 5; ++i) cadSettings.VentrixCmdLines[static_cast<std::size_t>(i)] = DefaultVentrixCmdLine;
  cadSettings.VentrixCmdCount = 1;
  cadSettings.VentrixCmdChoice = 1;
  for (int layer = 16; layer <= 31; ++layer) {
    // Layer 16 gets colour 1 and layer 31 gets colour 16.
    cadSettings.ColorLayerColors[layer] = layer - 15;
    cadSettings.ColorLayerWidths[layer] = 1;
  }
}

uint16_t LastSetVentrixLine() {
  for (uint16_t n = 5; n > 1; --n)
    if (cadSettings.VentrixCmdLines[n] != DefaultVentrixCmdLine) return n;
  return 1;
}

uint16_t VentrixLinesInUse() {
  const uint16_t counted = std::clamp<uint16_t>(cadSettings.VentrixCmdCount, 1, 5);
  return std::max(counted, LastSetVentrixLine());
}

void InitCadSettings() {
  cadSettings = CadSettings();
  // Only the CadDrawingState part of cadrun is reset here; its CadRunFiles part keeps its values.
  static_cast<CadDrawingState&>(cadrun) = CadDrawingState();
  // This has to run after the reset, because CadSettings() leaves the command lines empty and the
  // colour-layer arrays zero-filled.
  ResetVentrixAndColorLayers();
}

void FinalizeCadSettings() {
  // Swapping with an empty string releases the storage, not only the contents.
  for (auto& s : cadSettings.LayerNames) std::string().swap(s);
  for (auto& s : cadSettings.VentrixCmdLines) std::string().swap(s);
  std::string().swap(cadSettings.CadTextFont);
  std::string().swap(cadSettings.ReleaseField);
  std::string().swap(cadrun.CurrentLayerName);
  std::string().swap(cadrun.CadFileName);
}

}  // namespace qorva
