// Shared test helpers live here.
namespace TestSupport {}
