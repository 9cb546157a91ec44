#pragma once
// The plug-in's AAX effect description: DescribeEffect (declared by the AAX library in
// AAX_Init.h, called by AAXRegisterPlugin behind ACFRegisterPlugin), and the helpers that turn one
// channel configuration into the SetupInfo of one algorithm. Everything here runs on the host
// thread that calls ACFRegisterPlugin, takes no lock, touches no plug-in instance and keeps
// nothing after it returns.

#include <array>

#include "AAX.h"
#include "AAX_ICollection.h"
#include "AAX_Init.h"
#include "IPlugAAX_Parameters.h"
#include "IPlugProcessor.h"

// Text storage for the auxiliary stem names that FillSetupInfo formats ("Output 2" ..
// "Output 33"); it lives beside the SetupInfo that points into it until its registration returns.
using AuxStemNameTexts = std::array<std::array<char, 16>, kMaxAuxOutputStems>;

// The AAX stem format of bus `busIndex` (from 0) of the configuration's input (kInput) or output
// (kOutput) bus list, by channel count:
//   1 mono 0x00000001, 2 stereo 0x00010002, 3 0x00020003, 4 0x000E0004, 5 0x00050005,
//   6 0x00060006, 7 0x000B0007, 8 0x000C0008, 9 0x00120009, 10 0x000D000A, 16 0x00130010;
// any other count, and a bus the list does not have, gives AAX_eStemFormat_None (0xFF9C0000).
AAX_EStemFormat StemFormatForBus(const iplug::IOConfig& config, iplug::ERoute direction,
                                 int busIndex);

// Fills `setupInfo` (holding its defaults) for one configuration: main stem formats from bus 0 of
// each list, one auxiliary output stem per output bus after the first (format of that bus, name
// "Output n" for bus n counted from 1, formatted into `auxNames`), the maker and product tags, the
// two type ids, property 60 on, both MIDI nodes unrequested but named "KORVO Midi" with mask 1,
// the transport node requested, property 56 = 0. Every other field keeps its default.
void FillSetupInfo(const iplug::IOConfig& config, AAX_CTypeID nativeTypeId,
                   AAX_CTypeID audioSuiteTypeId, SetupInfo& setupInfo, AuxStemNameTexts& auxNames);

// DescribeEffect with the product name and the channel I/O text given (DescribeEffect passes
// "KORVO" and "1-1 2-2"). The product name's leading non-empty lines become the effect's names and
// package names; the effect identifier always names "KORVO". Result: AAX_SUCCESS, -20004 when no
// descriptor is made (nothing else happens), else the OR of the failing counted steps' codes or
// RegisterEffect's code. A failing host call inside RegisterAlgorithmConfig leaves as
// AAX::Exception::ResultError; all working storage is released on every way out.
AAX_Result DescribeEffectWith(AAX_ICollection* collection, const char* productName,
                              const char* channelIOText);
