#pragma once
// A camera carrying a camera modifier, for tests that edit modifiers in the modify panel; the
// panel, the undo stack and the scene are reset after each test.

#include <gtest/gtest.h>

#include "frame/module_seams.h"
#include "host/core/command_panel.h"
#include "host/core/interface.h"
#include "host/ref/hold.h"
#include "host/scene/camera_object.h"
#include "host/scene/inode.h"
#include "host/scene/modifier_stack.h"
#include "host/scene/scene.h"
#include "host/scene/simple_camera.h"
#include "host/scene/tri_object.h"
#include "host/ui/custom_controls.h"
#include "host/win/message_pump.h"
#include "modifiers/lnt4_persp_cam_mod.h"

class CameraModifierFixture : public ::testing::Test {
protected:
    void SetUp() override {
        GetCOREInterface()->GetMAXHWnd();
        host::RegisterCustomControls();
        cameraNode = host::CreateNode(L"Camera");
        cameraNode->SetObjectRef(new host::SimpleCamera());  // the node owns it
        camMod = static_cast<Lnt4PerspectiveCamMod*>(GetLnt4PerspectiveCamModDesc()->Create(FALSE));
        ASSERT_TRUE(host::AddModifier(cameraNode, camMod));
    }
    void TearDown() override {
        host::ResetCommandPanel();
        host::PumpMessages();
        host::ClearUndo();
        host::ResetScene();
    }
    static host::SceneNode* MeshNode(const wchar_t* name) {
        auto* node = host::CreateNode(name);
        node->SetObjectRef(CreateNewTriObject());  // the node owns it
        return node;
    }

    host::SceneNode* cameraNode = nullptr;
    Lnt4PerspectiveCamMod* camMod = nullptr;
};
