import { describe, expect, it } from "vitest";
import { BRANCH_NAME_REQUIRED, INVALID_BRANCH_NAME, checkBranchName, failureText } from "./branchName";

describe("checkBranchName", () => {
  it.each([
    ["feat/x", { name: "feat/x" }],
    ["  feat/x \t", { name: "feat/x" }],
    ["-x", { name: "-x" }],
    ["", { error: BRANCH_NAME_REQUIRED }],
    ["   ", { error: BRANCH_NAME_REQUIRED }],
    ["feat x", { error: INVALID_BRANCH_NAME }],
    ["feat\tx", { error: INVALID_BRANCH_NAME }],
    ["feat..x", { error: INVALID_BRANCH_NAME }],
    ["..", { error: INVALID_BRANCH_NAME }],
  ])("%j", (input, expected) => {
    expect(checkBranchName(input)).toEqual(expected);
  });
});

describe("failureText", () => {
  it.each([
    [new Error("boom"), "boom"],
    ["git worktree add failed: fatal: a branch named 'x' already exists\n", "git worktree add failed: fatal: a branch named 'x' already exists"],
    ["", "Fixed"],
    [null, "Fixed"],
    [{ code: 1 }, "Fixed"],
  ])("%j", (error, expected) => {
    expect(failureText(error, "Fixed")).toBe(expected);
  });
});
