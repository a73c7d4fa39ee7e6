#pragma once
// The horizontal stock model as the stock attached to a machining model: made over the surface collection's
// toolpath fragments, fed to the weaves as its levels and met by the drops on its terrace edges and tops.

// Makes every machining model over toolpath fragments carry one.
void RegisterHorizStockAttachment();
