// The controls: static texts, frames and icons, push buttons, and entry
// fields.
#pragma once

// Registers WC_STATIC, WC_BUTTON and WC_ENTRYFIELD.
void PmRegisterControlClasses();
