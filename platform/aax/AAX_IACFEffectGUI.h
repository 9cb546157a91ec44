#pragma once
// The editor object of an effect (what create procedure 1 makes) and the host's view that holds
// it. The host makes the editor object, initialises it with an unknown that answers the
// instance's effect-parameters interface (IID_IAAXEffectParametersV1), then hands it a view
// container whose native window the editor opens inside; handing it no container (null) closes the
// editor. The editor tells the view its size, and offers every press on a parameter's control to
// the host first. Called on the host thread that owns the view (the editor thread).

#include <cstdint>

#include "AAX.h"
#include "ACF.h"

inline constexpr acfIID IID_IAAXEffectGUIV1 = ACF_MakeIID(0x30);
inline constexpr acfIID IID_IAAXViewContainerV1 = ACF_MakeIID(0x31);

// A size or position in the view's points: vertical first, as the host's geometry has it.
struct AAX_Point {
  float vert = 0.0f;
  float horz = 0.0f;
};

// What a view container's native pointer is.
enum AAX_EViewContainer_Type : int32_t {
  AAX_eViewContainer_Type_NULL = 0,
  AAX_eViewContainer_Type_NSView = 1,
  AAX_eViewContainer_Type_HWND = 2,
};

// Modifier keys as the host reports them with a press on a parameter.
enum AAX_EModifiers : uint32_t {
  AAX_eModifiers_None = 0,
  AAX_eModifiers_Shift = 1u << 0,
  AAX_eModifiers_Control = 1u << 1,
  AAX_eModifiers_Option = 1u << 2,
  AAX_eModifiers_Command = 1u << 3,
  AAX_eModifiers_SecondaryButton = 1u << 4,
};

class AAX_IACFViewContainer : public IACFUnknown {
 public:
  virtual int32_t GetType() = 0;  // an AAX_EViewContainer_Type
  // The native parent: an HWND for AAX_eViewContainer_Type_HWND.
  virtual void* GetPtr() = 0;
  // The modifier keys held now (AAX_EModifiers).
  virtual AAX_Result GetModifiers(uint32_t* outModifiers) = 0;
  // The editor asks the view to take a new size in points.
  virtual AAX_Result SetViewSize(AAX_Point& size) = 0;
  // A press, drag or release on the control of parameter id; AAX_SUCCESS when the host takes it
  // (the editor then does nothing more with that press).
  virtual AAX_Result HandleParameterMouseDown(AAX_CParamID id, uint32_t modifiers) = 0;
  virtual AAX_Result HandleParameterMouseDrag(AAX_CParamID id, uint32_t modifiers) = 0;
  virtual AAX_Result HandleParameterMouseUp(AAX_CParamID id, uint32_t modifiers) = 0;

 protected:
  ~AAX_IACFViewContainer() = default;
};

class AAX_IACFEffectGUI : public IACFUnknown {
 public:
  // controller: answers IID_IAAXEffectParametersV1 with the instance the editor shows.
  virtual AAX_Result Initialize(IACFUnknown* controller) = 0;
  // Closes an open editor and lets go of the instance.
  virtual AAX_Result Uninitialize() = 0;
  virtual AAX_Result NotificationReceived(AAX_CTypeID type, const void* data, uint32_t size) = 0;
  // A container: the editor opens in its native window (closing one that is open first); null:
  // the editor closes.
  virtual AAX_Result SetViewContainer(IACFUnknown* viewContainer) = 0;
  // The editor's size in points (units times the draw scale).
  virtual AAX_Result GetViewSize(AAX_Point* outSize) const = 0;
  // The host's periodic call on the editor thread.
  virtual AAX_Result TimerWakeup() = 0;
  // The host changed parameter id.
  virtual AAX_Result ParameterUpdated(AAX_CParamID id) = 0;

 protected:
  ~AAX_IACFEffectGUI() = default;
};
