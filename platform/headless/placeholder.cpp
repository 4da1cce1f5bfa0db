// Headless backend: placeholder until the backend arrives.
namespace plat::headless { void placeholder() {} }
