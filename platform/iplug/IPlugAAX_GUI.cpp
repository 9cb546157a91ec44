/*
 * Connects the AAX host's effect-GUI interface to the framework's editor. The host first calls
 * Initialize with its controller: it looks up the effect-parameters interface and keeps it only
 * when it is an IPlugAAX. SetViewContainer then opens the plug-in's editor inside the host's HWND
 * container, routes editor presses to the host and reports the editor size. The object holds one
 * reference each to the parameters interface and to the container. CloseEditor, Uninitialize and
 * the destructor drop them in that order: container before parameters.
 */
#include "IGraphics.h"
#include "IPlugAAX.h"

namespace iplug {

namespace {

// Turns the editor's mouse modifier flags into AAX modifier bits; for example, Shift with the
// right button gives Shift | SecondaryButton.
uint32_t HostModifiers(const igraphics::IMouseMod& mod) {
  uint32_t modifiers = AAX_eModifiers_None;
  if (mod.S) modifiers |= AAX_eModifiers_Shift;
  if (mod.C) modifiers |= AAX_eModifiers_Control;
  if (mod.A) modifiers |= AAX_eModifiers_Option;
  if (mod.R) modifiers |= AAX_eModifiers_SecondaryButton;
  return modifiers;
}

}  // namespace

IACFUnknown* AAX_CEffectGUI_IPLUG::CreateGuiObject() {
  return static_cast<AAX_IACFEffectGUI*>(new AAX_CEffectGUI_IPLUG);
}

AAX_CEffectGUI_IPLUG::~AAX_CEffectGUI_IPLUG() {
  Uninitialize();
}

// Answers only the two listed interface IDs; on success the caller owns the added reference.
ACFRESULT AAX_CEffectGUI_IPLUG::QueryInterface(const acfIID& iid, void** out) {
  if (!out) return ACF_E_POINTER;
  if (!(iid == IID_IACFUnknown) && !(iid == IID_IAAXEffectGUIV1)) {
    *out = nullptr;
    return ACF_E_NOINTERFACE;
  }
  *out = static_cast<AAX_IACFEffectGUI*>(this);
  InternalAddRef();
  return ACF_OK;
}

AAX_Result AAX_CEffectGUI_IPLUG::Initialize(IACFUnknown* controller) {
  // Called first so that a repeated Initialize closes any open editor and releases the earlier
  // parameters reference.
  Uninitialize();
  if (!controller) return AAX_ERROR_NULL_OBJECT;
  void* found = nullptr;
  // A successful query hands over a reference. It is released if the object is not the framework's
  // plug-in; otherwise mEffectParameters keeps it until Uninitialize.
  if (controller->QueryInterface(IID_IAAXEffectParametersV1, &found) != ACF_OK || !found)
    return AAX_ERROR_NULL_OBJECT;
  auto* parameters = static_cast<AAX_IACFEffectParameters*>(found);
  auto* plug = dynamic_cast<IPlugAAX*>(parameters);
  if (!plug) {
    parameters->Release();
    return AAX_ERROR_NULL_OBJECT;
  }
  mEffectParameters = parameters;
  mPlug = plug;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI_IPLUG::Uninitialize() {
  CloseEditor();
  mPlug = nullptr;
  if (mEffectParameters) {
    // The member is cleared before Release, so a call that re-enters during Release finds nothing
    // left to release.
    AAX_IACFEffectParameters* parameters = mEffectParameters;
    mEffectParameters = nullptr;
    parameters->Release();
  }
  return AAX_SUCCESS;
}

void AAX_CEffectGUI_IPLUG::CloseEditor() {
  if (mPlug) {
    mPlug->CloseEditorWindow();
    mPlug->SetEditorGUI(nullptr);
  }
  if (mViewContainer) {
    AAX_IACFViewContainer* container = mViewContainer;
    mViewContainer = nullptr;
    container->Release();
  }
}

AAX_Result AAX_CEffectGUI_IPLUG::SetViewContainer(IACFUnknown* viewContainer) {
  // Each call replaces the current view; a null container only closes it.
  CloseEditor();
  if (!viewContainer) return AAX_SUCCESS;
  if (!mPlug || !mPlug->HasUI()) return AAX_ERROR_NULL_OBJECT;
  void* found = nullptr;
  if (viewContainer->QueryInterface(IID_IAAXViewContainerV1, &found) != ACF_OK || !found)
    return AAX_ERROR_NULL_OBJECT;
  auto* container = static_cast<AAX_IACFViewContainer*>(found);
  // Only an HWND container with a native window pointer is accepted.
  if (container->GetType() != AAX_eViewContainer_Type_HWND || !container->GetPtr()) {
    container->Release();
    return AAX_ERROR_NULL_OBJECT;
  }
  mViewContainer = container;
  // The plug-in is linked to this GUI before the window opens. Each failure after this point goes
  // through CloseEditor, which unlinks it and releases the container.
  mPlug->SetEditorGUI(this);
  void* window = nullptr;
  try {
    window = mPlug->OpenEditorWindow(container->GetPtr());
  } catch (...) {
    CloseEditor();
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
  if (!window) {
    CloseEditor();
    return AAX_ERROR_NULL_OBJECT;
  }
  if (igraphics::IGraphics* graphics = mPlug->GetUI()) {
    // Reads mPlug and mViewContainer at press time, so after CloseEditor a press returns false. It
    // returns true only when the host took the press.
    graphics->SetHostPressHandler([this](int paramIdx, const igraphics::IMouseMod& mod) {
      const char* id = mPlug ? mPlug->HostParamID(paramIdx) : nullptr;
      return mViewContainer && id &&
             mViewContainer->HandleParameterMouseDown(id, HostModifiers(mod)) == AAX_SUCCESS;
    });
    ResizeView(graphics->WindowWidth(), graphics->WindowHeight());
  }
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI_IPLUG::GetViewSize(AAX_Point* outSize) const {
  if (!outSize) return AAX_ERROR_NULL_OBJECT;
  // Without a graphics object it reports the configured editor size.
  if (!mPlug) return AAX_ERROR_NULL_OBJECT;
  if (const igraphics::IGraphics* graphics = mPlug->GetUI()) {
    outSize->horz = static_cast<float>(graphics->WindowWidth());
    outSize->vert = static_cast<float>(graphics->WindowHeight());
  } else {
    outSize->horz = static_cast<float>(mPlug->GetEditorWidth());
    outSize->vert = static_cast<float>(mPlug->GetEditorHeight());
  }
  return AAX_SUCCESS;
}

void AAX_CEffectGUI_IPLUG::ResizeView(int viewWidth, int viewHeight) {
  // Does nothing while no container is attached.
  if (!mViewContainer) return;
  AAX_Point size;
  size.horz = static_cast<float>(viewWidth);
  size.vert = static_cast<float>(viewHeight);
  mViewContainer->SetViewSize(size);
}

}  // namespace iplug
