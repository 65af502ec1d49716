#pragma once
#include <epoxy/gl.h>

namespace Engine {

// Compiles and links a vertex and fragment shader pair; throws std::runtime_error with the driver's log when
// either does not compile or the program does not link.
GLuint LinkShaderProgram(const char* vertexSource, const char* fragmentSource);

}  // namespace Engine
