/*
 * Draws runs of textured quads straight through GL's fixed pipeline in the context of SDL's own
 * renderer. The factory hands out an object only when the renderer is SDL's desktop OpenGL one and
 * the required entry points were found. Each draw then reads SDL's viewport, clip and target,
 * flushes SDL's queue, binds the texture, sets up matching GL state, draws, and undoes its changes
 * in reverse. A draw that cannot be done here returns false before touching the vertices or GL's
 * drawing state, so the caller can still send the same run another way.
 */
#include "platform/GlQuads.h"

#include <cstddef>
#include <cstring>

namespace platform {

namespace {

// The few GL names used here, spelled out: no GL header or library is needed, only the entry
// points SDL's GL library gives.
using GLenum = unsigned int;
using GLbitfield = unsigned int;
using GLint = int;
using GLsizei = int;
using GLuint = unsigned int;
using GLdouble = double;
using GLhandle = unsigned int;

constexpr GLenum GL_TRIANGLES = 0x0004;
constexpr GLenum GL_QUADS = 0x0007;
constexpr GLenum GL_UNSIGNED_BYTE = 0x1401;
constexpr GLenum GL_UNSIGNED_INT = 0x1405;
constexpr GLenum GL_FLOAT = 0x1406;
constexpr GLenum GL_ONE = 1;
constexpr GLenum GL_SRC_ALPHA = 0x0302;
constexpr GLenum GL_ONE_MINUS_SRC_ALPHA = 0x0303;
constexpr GLenum GL_FUNC_ADD = 0x8006;
constexpr GLenum GL_BLEND = 0x0BE2;
constexpr GLenum GL_SCISSOR_TEST = 0x0C11;
constexpr GLenum GL_MODELVIEW = 0x1700;
constexpr GLenum GL_PROJECTION = 0x1701;
constexpr GLenum GL_VERTEX_ARRAY = 0x8074;
constexpr GLenum GL_COLOR_ARRAY = 0x8076;
constexpr GLenum GL_TEXTURE_COORD_ARRAY = 0x8078;
constexpr GLenum GL_CURRENT_PROGRAM = 0x8B8D;
// Saved because drawing with a colour array leaves GL's current colour undefined.
constexpr GLbitfield GL_CURRENT_BIT = 0x00000001;
constexpr GLbitfield GL_VIEWPORT_BIT = 0x00000800;
constexpr GLbitfield GL_TRANSFORM_BIT = 0x00001000;
constexpr GLbitfield GL_ENABLE_BIT = 0x00002000;
constexpr GLbitfield GL_COLOR_BUFFER_BIT = 0x00004000;
constexpr GLbitfield GL_SCISSOR_BIT = 0x00080000;
constexpr GLbitfield GL_CLIENT_VERTEX_ARRAY_BIT = 0x00000002;

#if defined(_WIN32)
// GL entry points on Windows are stdcall; in a 32-bit build, calling them with the default
// convention would unbalance the stack.
#define KORVESSA_GLAPI __stdcall
#else
#define KORVESSA_GLAPI
#endif

// The function type comes from the member passed in, so nothing checks that the name and the
// signature belong together: a wrong pair compiles and fails only when called.
template <typename F>
bool fetch(F*& out, const char* name) {
    out = reinterpret_cast<F*>(SDL_GL_GetProcAddress(name));
    return out != nullptr;
}

// Two position floats fill bytes 0 to 7, four colour bytes 8 to 11 and two texture floats 12 to
// 19. The array pointers in draw() rely on this, with 20 as their stride.
static_assert(sizeof(SDL_Vertex) == 20 && offsetof(SDL_Vertex, color) == 8 &&
                  offsetof(SDL_Vertex, tex_coord) == 12,
              "SDL_Vertex is handed to GL as it is laid out");

}  // namespace

// Looked up once in create() and only read afterwards. Each pointer is non-null in a finished
// object except UseProgram, which must be tested before a call.
struct GlQuads::Functions {
    void(KORVESSA_GLAPI* PushAttrib)(GLbitfield);
    void(KORVESSA_GLAPI* PopAttrib)();
    void(KORVESSA_GLAPI* PushClientAttrib)(GLbitfield);
    void(KORVESSA_GLAPI* PopClientAttrib)();
    void(KORVESSA_GLAPI* MatrixMode)(GLenum);
    void(KORVESSA_GLAPI* PushMatrix)();
    void(KORVESSA_GLAPI* PopMatrix)();
    void(KORVESSA_GLAPI* LoadIdentity)();
    void(KORVESSA_GLAPI* Ortho)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble);
    void(KORVESSA_GLAPI* Viewport)(GLint, GLint, GLsizei, GLsizei);
    void(KORVESSA_GLAPI* Scissor)(GLint, GLint, GLsizei, GLsizei);
    void(KORVESSA_GLAPI* Enable)(GLenum);
    void(KORVESSA_GLAPI* Disable)(GLenum);
    void(KORVESSA_GLAPI* BlendFuncSeparate)(GLenum, GLenum, GLenum, GLenum);
    void(KORVESSA_GLAPI* BlendEquation)(GLenum);
    void(KORVESSA_GLAPI* EnableClientState)(GLenum);
    void(KORVESSA_GLAPI* VertexPointer)(GLint, GLenum, GLsizei, const void*);
    void(KORVESSA_GLAPI* ColorPointer)(GLint, GLenum, GLsizei, const void*);
    void(KORVESSA_GLAPI* TexCoordPointer)(GLint, GLenum, GLsizei, const void*);
    void(KORVESSA_GLAPI* DrawRangeElements)(GLenum, GLuint, GLuint, GLsizei, GLenum, const void*);
    void(KORVESSA_GLAPI* GetIntegerv)(GLenum, GLint*);
    void(KORVESSA_GLAPI* DrawArrays)(GLenum, GLint, GLsizei);
    // SDL's renderer selects its shaders through this; where it is missing, SDL has none and
    // the fixed pipeline is what is in use anyway.
    void(KORVESSA_GLAPI* UseProgram)(GLhandle);
};

std::unique_ptr<GlQuads> GlQuads::create(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    // The name must match exactly: SDL's OpenGL ES renderers have other names, and ES 2 has no
    // fixed pipeline, matrix stack or GL_QUADS.
    if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
        std::strcmp(info.name, "opengl") != 0) {
        return nullptr;
    }
    auto gl = std::make_unique<Functions>();
    const bool all =
        fetch(gl->PushAttrib, "glPushAttrib") && fetch(gl->PopAttrib, "glPopAttrib") &&
        fetch(gl->PushClientAttrib, "glPushClientAttrib") &&
        fetch(gl->PopClientAttrib, "glPopClientAttrib") && fetch(gl->MatrixMode, "glMatrixMode") &&
        fetch(gl->PushMatrix, "glPushMatrix") && fetch(gl->PopMatrix, "glPopMatrix") &&
        fetch(gl->LoadIdentity, "glLoadIdentity") && fetch(gl->Ortho, "glOrtho") &&
        fetch(gl->Viewport, "glViewport") && fetch(gl->Scissor, "glScissor") &&
        fetch(gl->Enable, "glEnable") && fetch(gl->Disable, "glDisable") &&
        fetch(gl->BlendFuncSeparate, "glBlendFuncSeparate") &&
        fetch(gl->BlendEquation, "glBlendEquation") &&
        fetch(gl->EnableClientState, "glEnableClientState") &&
        fetch(gl->VertexPointer, "glVertexPointer") && fetch(gl->ColorPointer, "glColorPointer") &&
        fetch(gl->TexCoordPointer, "glTexCoordPointer") &&
        fetch(gl->DrawRangeElements, "glDrawRangeElements") &&
        fetch(gl->GetIntegerv, "glGetIntegerv") && fetch(gl->DrawArrays, "glDrawArrays");
    if (!all) {
        return nullptr;
    }
    // The result is ignored on purpose: when both names are missing the pointer stays null and
    // draw() skips the program switch.
    if (!fetch(gl->UseProgram, "glUseProgramObjectARB")) {
        fetch(gl->UseProgram, "glUseProgram");
    }
    return std::unique_ptr<GlQuads>(new GlQuads(renderer, std::move(gl)));
}

GlQuads::GlQuads(SDL_Renderer* renderer, std::unique_ptr<Functions> gl)
    : renderer_(renderer), gl_(std::move(gl)) {}

// Defined here, where Functions is complete, because unique_ptr must see the whole type to delete
// it.
GlQuads::~GlQuads() = default;

// Takes four vertices a quad, in order around its edge, with positions in viewport pixels and
// texture coordinates from 0 to 1. The coordinates may be rescaled in place, so a run that was
// drawn must not be passed in again as it stands.
bool GlQuads::draw(SDL_Texture* texture, SDL_Vertex* vertices, int quads, Shape shape) {
    if (quads <= 0) {
        return true;
    }
    // Where SDL would draw. A scaled renderer (a logical size unlike the window's) is left to SDL.
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    if (scaleX != 1.0f || scaleY != 1.0f) {
        return false;
    }
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    int outW = 0, outH = 0;
    // The height is needed below to turn SDL's y, counted from the top, into GL's, counted from
    // the bottom of the window.
    if (target != nullptr ? SDL_QueryTexture(target, nullptr, nullptr, &outW, &outH) != 0
                          : SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) {
        return false;
    }
    SDL_Rect view{};
    SDL_RenderGetViewport(renderer_, &view);
    SDL_Rect clip{};
    const bool clipped = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    if (clipped) {
        SDL_RenderGetClipRect(renderer_, &clip);
    }
    // What SDL holds goes first; the bind makes SDL's context current.
    if (SDL_RenderFlush(renderer_) != 0) {
        return false;
    }
    float texW = 1, texH = 1;
    if (SDL_GL_BindTexture(texture, &texW, &texH) != 0) {
        return false;
    }
    if (SDL_GL_GetCurrentContext() == nullptr) {
        SDL_GL_UnbindTexture(texture);
        return false;
    }
    const int count = quads * 4;
    if (texW != 1.0f || texH != 1.0f) {
        // A texture stored larger than the picture (no non-power-of-two textures), or one
        // addressed in texels: SDL scales its coordinates the same way.
        for (int i = 0; i < count; ++i) {
            // For example, a picture 100 wide stored in a texture 128 wide gives texW 0.78125, so
            // a right edge at 1 becomes 0.78125 and the unused columns stay out.
            vertices[i].tex_coord.x *= texW;
            vertices[i].tex_coord.y *= texH;
        }
    }
    const size_t needed = static_cast<size_t>(quads) * 6;
    if (shape == Shape::Triangles && indices_.size() < needed) {
        const size_t had = indices_.size() / 6;
        indices_.resize(needed);
        // The pattern never depends on the run, so the list only grows and old entries stay valid.
        // Going from 2 quads to 5 fills just quads 2 to 4; quad 2 starts at vertex 8 and gets 8,
        // 9, 11 and 9, 11, 10.
        for (size_t q = had; q < static_cast<size_t>(quads); ++q) {
            // The two triangles SDL's GL renderer makes of a copy: the same split, the same
            // pixels.
            const auto first = static_cast<uint32_t>(q * 4);
            uint32_t* out = indices_.data() + q * 6;
            out[0] = first;
            out[1] = first + 1;
            out[2] = first + 3;
            out[3] = first + 1;
            out[4] = first + 3;
            out[5] = first + 2;
        }
    }

    const Functions& gl = *gl_;
    // Everything changed below is put back, so SDL's record of the GL state stays true.
    gl.PushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT |
                  GL_SCISSOR_BIT | GL_TRANSFORM_BIT);
    // Array pointers and their enables are client state, which PushAttrib does not cover.
    gl.PushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    GLint program = 0;
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &program);
    if (program != 0 && gl.UseProgram != nullptr) {
        gl.UseProgram(0);  // the fixed pipeline: the texel times the vertex colour
    }
    // SDL's projection: y down, and for a target its rows stored bottom up, as SDL sets it.
    const bool toTarget = target != nullptr;
    gl.MatrixMode(GL_PROJECTION);
    gl.PushMatrix();
    gl.LoadIdentity();
    gl.Ortho(0, view.w, toTarget ? 0 : view.h, toTarget ? view.h : 0, 0.0, 1.0);
    gl.MatrixMode(GL_MODELVIEW);
    gl.PushMatrix();
    gl.LoadIdentity();
    // With a window 600 high and a view at y 100, 200 high, GL's lower edge is 600 - 100 - 200 =
    // 300.
    gl.Viewport(view.x, toTarget ? view.y : outH - view.y - view.h, view.w, view.h);
    if (clipped) {
        gl.Enable(GL_SCISSOR_TEST);
        // The clip is relative to the viewport, so both offsets count: in that same view, a clip
        // at y 20, 50 high, starts at 600 - 100 - 20 - 50 = 430.
        gl.Scissor(view.x + clip.x, toTarget ? view.y + clip.y : outH - view.y - clip.y - clip.h,
                   clip.w, clip.h);
    } else {
        gl.Disable(GL_SCISSOR_TEST);
    }
    // SDL_BLENDMODE_BLEND as SDL sets it.
    gl.Enable(GL_BLEND);
    // Alpha has its own source factor, ONE, so the result is source alpha plus what shows through
    // of the destination's; SRC_ALPHA there would square the source's alpha.
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.BlendEquation(GL_FUNC_ADD);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.EnableClientState(GL_COLOR_ARRAY);
    gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    // GL reads the caller's memory through these pointers during the draw call, so the vertices
    // must stay in place until it returns.
    gl.VertexPointer(2, GL_FLOAT, sizeof(SDL_Vertex), &vertices->position);
    gl.ColorPointer(4, GL_UNSIGNED_BYTE, sizeof(SDL_Vertex), &vertices->color);
    gl.TexCoordPointer(2, GL_FLOAT, sizeof(SDL_Vertex), &vertices->tex_coord);
    if (shape == Shape::Rects) {
        gl.DrawArrays(GL_QUADS, 0, count);
    } else {
        // The index list may be longer than this run needs, so the count comes from the run: 3
        // quads are 12 vertices and 18 indices.
        gl.DrawRangeElements(GL_TRIANGLES, 0, static_cast<GLuint>(count - 1),
                             static_cast<GLsizei>(count / 4 * 6), GL_UNSIGNED_INT, indices_.data());
    }
    // PopAttrib does not restore matrices, and PopMatrix acts on the selected stack, so each is
    // selected before its pop.
    gl.MatrixMode(GL_MODELVIEW);
    gl.PopMatrix();
    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
    if (program != 0 && gl.UseProgram != nullptr) {
        gl.UseProgram(static_cast<GLhandle>(program));
    }
    gl.PopClientAttrib();
    gl.PopAttrib();  // (the matrix mode SDL left, too)
    // The bind came before the attributes were pushed, so it is undone after they are popped; the
    // other way round, the pop would bring back state saved while the texture was bound.
    SDL_GL_UnbindTexture(texture);
    return true;
}

}  // namespace platform
