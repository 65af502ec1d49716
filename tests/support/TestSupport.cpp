/*
 * Holds one function that returns 0 and keeps no state.
 */
namespace TestSupport {
int Placeholder() { return 0; }
}
