#pragma once

// What the chain's tests drive: the plug-in's processor through its parameter tree, or, in builds
// without the processor's framework modules (the arm64 run), the chain alone through ChainDriver.
#if QUORVANE_CHAIN_WITHOUT_PROCESSOR
 #include "ChainDriver.h"
using ChainFixture = ChainDriver;
#else
 #include "ProcessorFixture.h"
using ChainFixture = ProcessorFixture;
#endif
