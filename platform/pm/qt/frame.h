// Frame windows.
#pragma once

// Registers WC_FRAME.
void PmRegisterFrameClass();
