/*
 * Runs one registration. It builds the description wrapper, lets the describe routine fill it,
 * then takes the host's plug-in definition, turning every exception into a trace and a result
 * code.
 */
#include "AAX_Init.h"

#include <exception>

#include "AAX_Exception.h"
#include "AAX_HostServices.h"
#include "AAX_VCollection.h"

namespace {

// Clears *outDefinition and asks the host's collection for the plug-in definition into it:
// AAX_SUCCESS, or AAX_ERROR_NULL_OBJECT when there is no collection, no place or no definition.
AAX_Result HandOverDefinition(const AAX_VCollection& collection,
                              IACFPluginDefinition** outDefinition) {
  if (!outDefinition) return AAX_ERROR_NULL_OBJECT;
  *outDefinition = nullptr;
  IACFUnknown* hostCollection = collection.GetIUnknown();
  if (!hostCollection ||
      hostCollection->QueryInterface(IID_IACFPluginDefinition,
                                     reinterpret_cast<void**>(outDefinition)) != ACF_OK ||
      !*outDefinition)
    return AAX_ERROR_NULL_OBJECT;
  return AAX_SUCCESS;
}

}  // namespace

AAX_Result AAXRegisterPlugin(IACFUnknown* host, IACFPluginDefinition** outDefinition) {
  return AAXRegisterPluginWith(&DescribeEffect, host, outDefinition);
}

AAX_Result AAXRegisterPluginWith(AAX_DescribeEffectProc describe, IACFUnknown* host,
                                 IACFPluginDefinition** outDefinition) {
  static constexpr const char* kCaught = "AAXRegisterPlugin exception caught: %s";
  try {
    AAX_VCollection collection(host);
    // A failing describe result throws ResultError here, so the definition is never asked for when
    // the description failed.
    AAX_CheckedResult checked = describe(&collection);
    checked = HandOverDefinition(collection, outDefinition);
    // On any exit from the try block, the collection's destructor releases the wrapper's host
    // references; the definition keeps its own reference from QueryInterface.
    return AAX_SUCCESS;
  } catch (const AAX::Exception::ResultError& error) {
    AAX_Trace(AAX_eTracePriorityHost_Critical, kCaught, error.What().c_str());
    return error.Result();
  } catch (const AAX::Exception::Any& error) {
    AAX_Trace(AAX_eTracePriorityHost_Critical, kCaught, error.What().c_str());
  } catch (const std::exception& error) {
    AAX_Trace(AAX_eTracePriorityHost_Critical, kCaught, error.what());
  } catch (...) {
    AAX_Trace(AAX_eTracePriorityHost_Critical, kCaught, "unknown");
  }
  // Reached only after one of the three general handlers has traced.
  return AAX_ERROR_UNKNOWN_EXCEPTION;
}
