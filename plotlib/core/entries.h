// By-reference entries of the plotting library that the programs call.
#pragma once

// Ends the open plot; with a screen window, waits for its closing key.
void GRVFIN();
// Hands the buffered polyline to the device and serves pending window events.
void SENDBF();
