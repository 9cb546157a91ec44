#pragma once
// Registration of the plug-in with the host: AAXRegisterPlugin, behind the export
// ACFRegisterPlugin, and DescribeEffect, which the plug-in defines. Both run on the host thread
// that calls ACFRegisterPlugin.

#include "AAX.h"
#include "AAX_ICollection.h"
#include "ACF.h"

// Defined by the plug-in: describes its effects on the collection. AAX_SUCCESS or a failure code.
AAX_Result DescribeEffect(AAX_ICollection* collection);

using AAX_DescribeEffectProc = AAX_Result (*)(AAX_ICollection* collection);

// AAXRegisterPluginWith(DescribeEffect, host, outDefinition).
AAX_Result AAXRegisterPlugin(IACFUnknown* host, IACFPluginDefinition** outDefinition);

// The registration with the description routine given:
//  1. wraps the host unknown in an AAX_VCollection;
//  2. calls describe with it;
//  3. passes the result through AAX_CheckedResult (a failure throws);
//  4. clears *outDefinition and asks the host's collection for IID_IACFPluginDefinition into it;
//     a refusal (or a null outDefinition) throws AAX_ERROR_NULL_OBJECT;
//  5. destroys the wrapper and answers AAX_SUCCESS.
// It catches AAX::Exception::ResultError: trace "AAXRegisterPlugin exception caught: %s" with the
// error's text, answer its code; any other AAX::Exception::Any or std::exception: the same trace
// with its text, AAX_ERROR_UNKNOWN_EXCEPTION; anything else: trace "AAXRegisterPlugin exception
// caught: unknown", AAX_ERROR_UNKNOWN_EXCEPTION. Only an exception from a trace itself escapes.
AAX_Result AAXRegisterPluginWith(AAX_DescribeEffectProc describe, IACFUnknown* host,
                                 IACFPluginDefinition** outDefinition);
