// Accelerator tables.
#pragma once

// Forgets every table at the end of a session.
void PmAccelSessionEnd();
