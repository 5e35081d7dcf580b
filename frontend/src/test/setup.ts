import "@testing-library/jest-dom/vitest";
import { vi } from "vitest";

// The bundled community collection is hundreds of converted files; tests that
// need schemes mock it with their own.
vi.mock("virtual:community-schemes", () => ({ default: [] }));
