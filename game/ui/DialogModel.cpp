/*
 * Shows a 3D model inside a dialog item. Load reads the model and shader entries and the scale
 * from XML. ShowRobot instead points the item at the world registry's lists and takes the entries,
 * size factors and built model from a robot's prototype and person. At draw time DialogModelShow,
 * set as the show worker by the constructor, asks PrepareInstance for one ModelInstance record.
 * PrepareInstance resolves the entries to toolkit handles and builds the transform that centres
 * the model on the item's rectangle. The record is then drawn in its own 3D pass, with a raised
 * far distance that is restored afterwards. Turn rotates the stored axes that PrepareInstance
 * places the model with.
 */
#include "game/ui/DialogModel.h"

#include "game/model/Entity.h"
#include "game/model/Person.h"
#include "game/model/RobotPrototype.h"
#include "game/ui/DialogManager.h"
#include "game/ui/WidgetDrawing.h"
#include "game/ui/XmlAttributes.h"
#include "game/render3d/DrawQueue.h"
#include "game/render3d/FrameParams.h"
#include "game/render3d/ModelInstance.h"
#include "game/render3d/ModelRegistry.h"
#include "game/render3d/Render3D.h"
#include "game/render3d/RenderLayers.h"
#include "game/render3d/ResourceList.h"
#include "game/render3d/ResourceRegistry.h"
#include "game/render3d/TextureHandles.h"
#include "game/render3d/ToolkitMath.h"
#include "game/render3d/ToolkitState.h"

#include "engine/math/MathBase.h"
#include "engine/renderer/Renderer.h"

#include <tinyxml2.h>

#include <cmath>

namespace {

using engine::kDegreesToRadians;
// Passed to Render3DBegin as its buffer mask: the depth buffer bit alone.
constexpr GLbitfield kDepthOnly = GL_DEPTH_BUFFER_BIT;

// Loads the entry on demand. Gives 0 for entry 0, for an entry the list does not load, or for a
// loaded entry whose handle is not positive; otherwise it gives that handle.
int32_t handleOf(ResourceList& list, int32_t entry)
{
    if (entry == 0 || !list.Load(entry))
        return 0;
    const ResourceEntry* loaded = list.Get(entry);
    return loaded && loaded->handle > 0 ? loaded->handle : 0;
}

} // namespace

DialogModel::DialogModel(DialogManager& owner)
    : DialogItem(owner)
{
    // Drawing goes through the show worker, so the model pass runs wherever this item is shown.
    showWorker = DialogModelShow;
}

DialogModel::~DialogModel() = default;

uint32_t DialogModel::GetType() const
{
    return kKindModel;
}

void DialogModel::Load(const tinyxml2::XMLElement* element)
{
    // The base item's attributes first. Model and Shader are entry numbers in the lists that
    // Models() and Shaders() pick, and Scale divides the model's distance.
    DialogItem::Load(element);
    ReadIntAttribute(element, "Model", model);
    ReadIntAttribute(element, "Shader", shader);
    ReadFloatAttribute(element, "Scale", scale);
}

ResourceList& DialogModel::Models() const
{
    // After ShowRobot this is the world registry's list; before that it is the manager's interface
    // list.
    return modelList ? *modelList : manager->GetModels();
}

ResourceList& DialogModel::Shaders() const
{
    return shaderList ? *shaderList : manager->GetShaders();
}

int32_t DialogModel::GetShaderHandle() const
{
    return handleOf(Shaders(), shader);
}

int32_t DialogModel::GetSecondShaderHandle() const
{
    return handleOf(Shaders(), secondShader);
}

int32_t DialogModel::GetModelHandle() const
{
    return handleOf(Models(), model);
}

void DialogModel::Turn(float halfAngle)
{
    // A quaternion about the z axis, with half angle a, turns by 2a: a = π/4 gives a quarter turn.
    const float turn[4] = {0.0f, 0.0f, std::sin(halfAngle), std::cos(halfAngle)};
    Matrix4x4 rotation;
    QuaternionToMatrix(turn, rotation.data());
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    Matrix4x4 matrix;
    // The axes with a zero origin, multiplied by the rotation and read back, so successive calls
    // add up their turns.
    Matrix4FromAxes(axes[0], axes[1], axes[2], origin, matrix.data());
    Matrix4Multiply(matrix.data(), rotation.data(), matrix.data());
    Matrix4GetAxes(matrix.data(), axes[0], axes[1], axes[2], nullptr);
}

bool DialogModel::PrepareInstance(ModelInstance& record)
{
    // Starts from a reset record, so a false return leaves only material and model filled in.
    record.Reset();
    record.material = GetShaderHandle();
    record.model = GetModelHandle();
    // A missing shader, a missing model or a model that is not yet ready are each enough to skip
    // the draw.
    if (record.material == 0 || record.model == 0 || ModelState(record.model) != Model::kReady)
        return false;
    record.enabled = 1;
    record.kind = ModelInstance::kKindModel;
    if (ownModel) {
        // The textures an object's own model carries. A texture it draws in
        // place of the prototype's material (a robot's paint) lies over the
        // material here, as the colour editor's layer does.
        record.blendTexture = ownModel->blendTexture;
        // The own model's material replaces the blend texture only when it differs from the item's
        // shader and resolves to a texture.
        if (ownModel->material != record.material && TextureFromHandle(ownModel->material))
            record.blendTexture = ownModel->material;
        record.detailTexture = ownModel->detailTexture;
        record.detailUVSet = ownModel->detailUVSet;
    }
    // The second pass: the second shader drawn over the first with the draw option.
    if (const int32_t second = GetSecondShaderHandle()) {
        // A second shader overrides the own model's detail texture and UV set, and the draw option
        // goes into the UV set byte.
        record.detailTexture = second;
        record.detailUVSet = static_cast<uint8_t>(drawOption);
    }

    // The frustum at the model's distance, and the item's centre in it.
    const DialogHost& host = manager->GetHost();
    // Scale 1 puts the model at 100 units, scale 2 at 50. With a 90 degree horizontal field of
    // view, tan 45° = 1, so frustumW = 200 at distance 100.
    const float distance = kBaseDistance / scale;
    const float frustumW = 2.0f * distance * std::tan(host.GetFieldOfViewHorizontal() * kDegreesToRadians * 0.5f);
    const float frustumH = 2.0f * distance * std::tan(host.GetFieldOfViewVertical() * kDegreesToRadians * 0.5f);
    const DialogRect& rect = GetScreenRect();
    const auto windowW = static_cast<float>(host.GetWindowWidth());
    const auto windowH = static_cast<float>(host.GetWindowHeight());
    // Moves the rectangle's centre from window pixels to frustum units; a zero window size gives
    // no offset. Example: window 800 wide, frustumW 200, rect x 300 w 200: the centre 400 gives
    // offsetX 100, so position x = -100 + 100 = 0, the middle of the view.
    const float offsetX = windowW > 0.0f ? (rect.x + rect.w / 2.0f) * frustumW / windowW : 0.0f;
    const float offsetY = windowH > 0.0f ? (-rect.y - rect.h / 2.0f) * frustumH / windowH : 0.0f;
    // Straight ahead along y, z up.
    const float position[3] = {-frustumW / 2.0f + offsetX, distance, frustumH / 2.0f + offsetY};

    // The model's own axes, translated to the computed position in front of the eye.
    Matrix4x4 placed;
    Matrix4FromAxes(axes[0], axes[1], axes[2], position, placed.data());
    // The eye sits at the origin looking along +y with z up, matching the position built above.
    Matrix4x4 view = kIdentityMatrix;
    const float eye[3] = {0.0f, 0.0f, 0.0f};
    const float ahead[3] = {0.0f, 1.0f, 0.0f};
    const float up[3] = {0.0f, 0.0f, 1.0f};
    MatrixLookAt(view.data(), eye, ahead, up);
    Matrix4x4 transform;
    Matrix4Multiply(view.data(), placed.data(), transform.data());
    // Scales the upper 3x3 part of column c by sizeFactors[c]; indices are column * 4 + row, and
    // the translation column is left untouched.
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row)
            transform[static_cast<size_t>(column * 4 + row)] *= sizeFactors[column];
    }
    // One transform, so the instance is drawn once.
    record.transforms.push_back(transform);
    return true;
}

void DialogModel::ShowRobot(Entity* robot)
{
    // The registry's lists are taken even when the robot turns out not to qualify.
    if (ResourceRegistry* registry = GetResourceRegistry()) {
        modelList = &registry->GetModels();
        shaderList = &registry->GetShaders();
    }
    const EntityPrototype* base = robot ? robot->GetPrototype() : nullptr;
    // Clearing model makes GetModelHandle return 0, so PrepareInstance fails and nothing draws;
    // the shader and size factors stay as they were.
    if (!robot || !robot->IsRobot() || !base || !base->IsA(RobotPrototype::kCode)) {
        model = 0;
        ownModel = nullptr;
        return;
    }
    const auto& prototype = static_cast<const RobotPrototype&>(*base);
    model = static_cast<int32_t>(prototype.GetModel());
    shader = static_cast<int32_t>(prototype.GetMaterial());
    secondShader = static_cast<int32_t>(prototype.GetSecondMaterial());
    drawOption = prototype.GetSecondMaterialMode();
    const engine::Vec3& factors = prototype.GetScale();
    sizeFactors[0] = factors.x;
    sizeFactors[1] = factors.y;
    sizeFactors[2] = factors.z;
    auto& person = static_cast<Person&>(*robot);
    // Builds the person's model only when it has none. The pointer kept is not owned and stays the
    // person's.
    if (!person.GetOwnModel())
        person.BuildModel(true);
    ownModel = person.GetOwnModel();
}

void DialogModelShow(DialogItem* item)
{
    // Other item kinds using this worker draw nothing.
    if (item->GetType() != DialogItem::kKindModel)
        return;
    auto* view = static_cast<DialogModel*>(item);
    ModelInstance record;
    if (!view->PrepareInstance(record))
        return;

    ToolkitState& toolkit = Toolkit();
    // The far distance is raised for this pass only and restored at the end.
    const float savedFar = toolkit.farDistance;
    toolkit.farDistance = DialogModel::kFarDistance;
    // The model goes over the dialog's earlier items.
    if (engine::Renderer* renderer = GetRendererCached())
        renderer->render();
    {
        // The clip is scoped to the 3D pass and ends before the far distance is put back.
        ItemClip clip(*item);
        const DialogHost& host = item->manager->GetHost();
        FrameParams params;
        params.fovHorizontal = host.GetFieldOfViewHorizontal();
        params.fovVertical = host.GetFieldOfViewVertical();
        params.timeMs = host.GetSimulatedTime();
        Render3DBegin(params, kDepthOnly);
        DrawQueueAddModel(&record);
        Render3DFrame(params);
        // Counts are reset after the frame, once the single record has been drawn.
        DrawPass().ResetCounts();
        Render3DEnd();
    }
    toolkit.farDistance = savedFar;
}
