import { fileURLToPath } from "node:url";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";
import { communitySchemesPlugin } from "./scripts/communitySchemesPlugin.ts";

// The shell serves dist/ from its application scheme at "/", and its
// content-security policy allows only hashed script files, so index.html must
// carry no inline script.
export default defineConfig({
  base: "/",
  plugins: [react(), communitySchemesPlugin(fileURLToPath(new URL(".", import.meta.url)))],
  build: {
    assetsDir: "assets",
    rolldownOptions: {
      output: {
        entryFileNames: "assets/[name]-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        assetFileNames: "assets/[name]-[hash][extname]",
      },
    },
  },
  test: {
    environment: "jsdom",
    setupFiles: ["./src/test/setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
    // Component tests render whole views; the suite runs beside a native build
    // and other suites, where a view's first render can take seconds.
    testTimeout: 20_000,
  },
});
